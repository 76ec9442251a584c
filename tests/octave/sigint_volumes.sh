#!/bin/bash
# A real SIGINT to octave-cli during a calmpix3 solve, then during a
# fillpix3 solve, ends each solve, and the script goes on with its outputs.
#
#   sigint_volumes.sh <octave-cli> <module dir> <directory of sigint_volumes.m>
set -u
octave=$1
module_dir=$2
script_dir=$3
source "$(dirname "${BASH_SOURCE[0]}")/octave_in_background.bash"
run_octave_in_background "$octave" "$module_dir" "$script_dir/sigint_volumes.m"

for module in calmpix3 fillpix3; do
    wait_for "SOLVING $module" || fail "octave did not start the $module solve"
    sleep 0.2  # let the solve get past its first iterations
    kill -INT "$pid"
    wait_for "RETURNED $module" || fail "the interrupted $module solve did not return"
done
wait_for CHECKED || fail "the interrupted solves did not return their outputs"
wait "$pid"
grep "^RETURNED" "$out"
echo "PASS"
