#!/bin/bash
# Runs the fuzz target on a fresh working corpus seeded from the committed
# one, so that a run with a fixed seed repeats exactly. New inputs go to the
# working corpus, a crashing input to <work dir>/artifacts.
#
#   run_fuzz.sh <fuzz_modules> <work dir> <seed corpus> [libFuzzer options...]
set -eu
binary=$1
work=$2
seeds=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
exec "$binary" -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds"
