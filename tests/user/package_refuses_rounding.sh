#!/usr/bin/env bash
# The Octave package's build (its src/Makefile, which pkg install runs)
# refuses every compiler option that changes the rounding, and takes plain
# flags.
#
#   package_refuses_rounding.sh <package tarball> <scratch folder>
set -euo pipefail
tarball="$1" scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch"
tar -C "$scratch" -xzf "$tarball"
src=$(echo "$scratch"/pixtv-*/src)

failures=0
for flag in -ffast-math -Ofast -funsafe-math-optimizations -fassociative-math \
            -freciprocal-math -ffinite-math-only -fno-signed-zeros -ffp-model=fast /fp:fast; do
  if out=$(make -n -C "$src" CXXFLAGS="-O2 $flag -g" 2>&1); then
    echo "accepted: CXXFLAGS with $flag"
    failures=$((failures + 1))
  elif ! grep -qF -- "hold $flag, which changes the rounding" <<<"$out"; then
    echo "refused $flag without naming it: $out"
    failures=$((failures + 1))
  fi
done
if ! make -n -C "$src" CXXFLAGS="-O2 -g -fno-fast-math" >/dev/null 2>&1; then
  echo "refused plain CXXFLAGS"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "package build flags: all checks passed"
