#!/usr/bin/env bash
# The Octave package's build (its src/Makefile, which pkg install runs)
# refuses every compiler option of the tree's list of options that change
# the rounding, holds that list unchanged, and takes plain flags, also
# flags close to refused ones.
#
#   package_refuses_rounding.sh <package tarball> <scratch folder> <list>
#
# <list>: the tree's cmake/refused_rounding_options.txt.
set -euo pipefail
tarball="$1" scratch="$2" list="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
tar -C "$scratch" -xzf "$tarball"
src=$(echo "$scratch"/pixtv-*/src)

failures=0
if ! cmp -s "$list" "$src/cmake/refused_rounding_options.txt"; then
  echo "the package's list of refused options is not the tree's"
  failures=$((failures + 1))
fi
count=0
while IFS= read -r line; do
  flag="${line//[[:space:]]/}"
  [[ -z "$flag" || "$flag" == \#* ]] && continue
  count=$((count + 1))
  if out=$(make -n -C "$src" CXXFLAGS="-O2 $flag -g" 2>&1); then
    echo "accepted: CXXFLAGS with $flag"
    failures=$((failures + 1))
  elif ! grep -qF -- "hold $flag, which changes the rounding" <<<"$out"; then
    echo "refused $flag without naming it: $out"
    failures=$((failures + 1))
  fi
done <"$list"
if [[ $count -eq 0 ]]; then
  echo "no option in $list"
  failures=$((failures + 1))
fi
if ! make -n -C "$src" CXXFLAGS="-O2 -g -fno-fast-math -ffp-contract=off" >/dev/null 2>&1; then
  echo "refused plain CXXFLAGS"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "package build flags: all checks passed ($count options refused)"
