#!/bin/bash
# A real SIGINT to octave-cli during a calmpix solve ends the solve, the
# script goes on with the outputs, and a later SIGINT interrupts Octave.
#
#   sigint_calmpix.sh <octave-cli> <module dir> <directory of sigint_calmpix.m>
set -u
octave=$1
module_dir=$2
script_dir=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$octave" --no-gui --norc --no-window-system --path "$module_dir" \
    "$script_dir/sigint_calmpix.m" >"$out" 2>&1 &
pid=$!

fail() {
    echo "FAIL: $1"
    echo "---- octave output ----"
    cat "$out"
    kill -KILL "$pid" 2>/dev/null
    exit 1
}

# Waits for a marker line; gives up after a minute (a hung process).
wait_for() {
    for _ in $(seq 1 600); do
        grep -q "^$1" "$out" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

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
