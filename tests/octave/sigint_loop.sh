#!/bin/bash
# A real SIGINT to octave-cli during the first solve of a loop of calmpix
# solves, then of fillpix solves, written as the help files show (test the
# outputs, then break): each loop ends after the interrupted solve.
#
#   sigint_loop.sh <octave-cli> <module dir> <directory of sigint_loop.m>
set -u
octave=$1
module_dir=$2
script_dir=$3
source "$(dirname "${BASH_SOURCE[0]}")/octave_in_background.bash"
run_octave_in_background "$octave" "$module_dir" "$script_dir/sigint_loop.m"

for module in calmpix fillpix; do
    wait_for "SOLVING $module 1" || fail "octave did not start the $module loop"
    sleep 0.3  # let the solve get past its first iterations
    kill -INT "$pid"
    wait_for "STOPPED $module" || fail "the $module loop did not stop"
    grep -q "^STOPPED $module at 1$" "$out" || fail "the $module loop went on after Ctrl-C"
    grep -q "^SOLVING $module 2" "$out" && fail "the $module loop started another solve"
done
wait "$pid" || fail "octave did not finish the script"
echo "PASS"
