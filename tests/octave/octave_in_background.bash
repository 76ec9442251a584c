# Sourced by the SIGINT scripts: starts octave-cli on one script in the
# background, its output in a scratch file, and gives the helpers to watch
# it. Sets out (the output file) and pid (octave-cli's process).
#
#   run_octave_in_background <octave-cli> <module dir> <script.m>
run_octave_in_background() {
    out=$(mktemp)
    trap 'rm -f "$out"' EXIT
    "$1" --no-gui --norc --no-window-system --path "$2" "$3" >"$out" 2>&1 &
    pid=$!
}

fail() {
    echo "FAIL: $1"
    echo "---- octave output ----"
    cat "$out"
    kill -KILL "$pid" 2>/dev/null
    exit 1
}

# Waits for a line that starts with $1; gives up after a minute (a hung
# process, or a solve that nothing ended).
wait_for() {
    for _ in $(seq 1 600); do
        grep -q "^$1" "$out" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
