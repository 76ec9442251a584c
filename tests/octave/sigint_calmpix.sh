#!/bin/bash
# A real SIGINT to octave-cli during a calmpix solve ends the solve, the
# script goes on with the outputs, and a later SIGINT interrupts Octave.
#
#   sigint_calmpix.sh <octave-cli> <module dir> <directory of sigint_calmpix.m>
set -u
octave=$1
module_dir=$2
script_dir=$3
source "$(dirname "${BASH_SOURCE[0]}")/octave_in_background.bash"
run_octave_in_background "$octave" "$module_dir" "$script_dir/sigint_calmpix.m"

wait_for SOLVING || fail "octave did not start the solve"
sleep 0.2  # let the solve get past its first iterations
kill -INT "$pid"
wait_for CHECKED || fail "the interrupted solve did not return its outputs"
wait_for LOOPING || fail "the script did not go on"
kill -INT "$pid"
wait_for CLEANUP || fail "a later SIGINT did not interrupt octave"
wait "$pid"
grep -q "NOT REACHED" "$out" && fail "the interrupted loop went on"
grep "^RETURNED" "$out"
echo "PASS"
