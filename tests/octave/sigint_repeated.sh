#!/bin/bash
# Ctrl-C as a user at Octave's prompt gives it: octave-cli runs on a
# terminal (a pseudo-terminal made by `script`), commands are typed into it,
# and bursts of real SIGINTs go to it at the idle prompt, during Octave's own
# loop, during a long calmpix and a long fillpix solve and while short solves
# follow one another. Each interrupted solve returns its outputs, each burst
# leaves the prompt working, and the same good calls as at the start give the
# same bits at the end.
#
#   sigint_repeated.sh <octave-cli> <module dir>
set -u
octave=$1
module_dir=$(cd "$2" && pwd)
if ! command -v script >/dev/null; then
    echo "skipped: no script(1) to give Octave a terminal"
    exit 77
fi
work=$(mktemp -d)
out=$work/out
mkfifo "$work/keys"
trap 'exec 3>&- 2>/dev/null; kill -KILL "$script_pid" "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# Octave runs in the scratch folder: a session that a failed run leaves to
# be killed saves its workspace there, not beside the caller's files.
cd "$work" || exit 1

TERM=dumb script -qfec "$octave --no-gui --norc --no-window-system --path $module_dir" \
    /dev/null <"$work/keys" >"$out" 2>&1 &
script_pid=$!
exec 3>"$work/keys"
pid=

fail() {
    echo "FAIL: $1"
    echo "---- terminal ----"
    tr -d '\r' <"$out"
    exit 1
}

# Waits up to $2 seconds (default 30) for a line matching the regular
# expression $1. Markers are printed with a format, so that the echo of the
# typed command never matches them.
wait_for() {
    local tenths=$(( ${2:-30} * 10 ))
    for _ in $(seq 1 "$tenths"); do
        grep -aqE "$1" "$out" && return 0
        kill -0 "$script_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

type_line() {
    printf '%s\n' "$1" >&3
}

# Sends $1 SIGINTs, $2 seconds apart.
burst() {
    for _ in $(seq 1 "$1"); do
        kill -INT "$pid"
        sleep "$2"
    done
}

# After a burst: the prompt takes a command again. A line typed while
# readline was still handling the last signal can be dropped, so it is typed
# again when no answer comes.
step=0
prompt_works() {
    step=$((step + 1))
    for _ in 1 2 3; do
        sleep 0.3
        type_line "printf(\"STEP %d\\n\", $step);"
        wait_for "^STEP $step" 5 && return 0
    done
    fail "the prompt did not take a command after $1"
}

wait_for 'octave:1>' 60 || fail "octave did not start"
# Octave names its own process: script(1) starts it through $SHELL -c, and a
# shell that forks instead of exec'ing would otherwise take the signals.
type_line 'printf("PID %d\n", getpid());'
wait_for '^PID [0-9]+' || fail "octave did not give its process id"
pid=$(tr -d '\r' <"$out" | grep -aoE '^PID [0-9]+' | head -1 | cut -d' ' -f2)
[[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || fail "no octave-cli process"

type_line 'f = mod(reshape(0:479, 24, 20) * 37, 101) / 100; inside = false(24, 20); inside(5:15, 4:10) = true; region = int32(find(inside))'"'"'; data = int32(find(! inside)); region0 = region; data0 = data;'
type_line 'same = @(a, b) isequal(size(a), size(b)) && isequal(typecast(a(:), "uint64"), typecast(b(:), "uint64"));'
type_line 'ref_u = calmpix(f, 1.5, 1e-9, 8, 0.05, 30, 1); ref_v = fillpix(f, region, data, 1, 2, 0.5, 1e-9, 8, 0.05, 30); ref_x = ballstep(f(1:12), linspace(-1, 2, 12), 0.5); printf("READ%s\n", "Y");'
wait_for '^READY' || fail "the set-up did not run"

# At the idle prompt.
burst 3 0.2
prompt_works "SIGINTs at the idle prompt"

# During Octave's own loop, which they end.
type_line 'printf("BUS%s\n", "Y"); t0 = tic; while toc(t0) < 60, end; printf("LOOP %s\n", "RAN OUT");'
wait_for '^BUSY' || fail "the loop did not start"
sleep 0.3
burst 3 0.1
prompt_works "SIGINTs during a loop"
grep -aq '^LOOP RAN OUT' "$out" && fail "the loop was not interrupted"

# During a long solve of each image module: the first SIGINT ends the
# solve, which returns its outputs; the next ones end the loop after it.
for module in calmpix fillpix; do
    if [[ $module == calmpix ]]; then
        call='calmpix(f, 1.5, -Inf, 8, 0.05, 2147483647, 1)'
        capped='calmpix(f, 1.5, -Inf, 8, 0.05, it, 1)'
    else
        call='fillpix(f, region, data, 1, 2, 0.5, -Inf, 8, 0.05, 2147483647)'
        capped='fillpix(f, region, data, 1, 2, 0.5, -Inf, 8, 0.05, it)'
    fi
    type_line "printf(\"SOLVING %s\\n\", \"$module\"); [u, it, gap] = $call; printf(\"$module returned %d\\n\", it); t0 = tic; while toc(t0) < 60, end"
    wait_for "^SOLVING $module" || fail "the $module solve did not start"
    sleep 0.5
    burst 3 0.05
    wait_for "^$module returned [0-9]+" 10 || fail "the interrupted $module solve did not return"
    prompt_works "SIGINTs during a $module solve"
    # The iterate is that of a solve capped at the count it reports, and the
    # lists are as they were.
    type_line "u_capped = $capped; printf(\"CAPPED %s %d\\n\", \"$module\", it < 2147483647 && same(u, u_capped) && isfinite(gap) && isequal(region, region0) && isequal(data, data0));"
    wait_for "^CAPPED $module [01]" || fail "the $module check did not run"
    grep -aq "^CAPPED $module 1" "$out" || fail "the interrupted $module solve is not a capped one"
done

# While short solves follow one another: each SIGINT ends the solve or the
# loop around them, whichever it meets. A solve takes the interrupt for
# itself and returns, so the loop may well go on to its end.
type_line 'printf("MAN%s\n", "Y"); t0 = tic; while toc(t0) < 4, calmpix(f, 1.5, 1e-9, 8, 0.05, 30, 1); fillpix(f, region, data, 0, 2, 0.5, 1e-9, 8, 0.05, 30); end'
wait_for '^MANY' || fail "the short solves did not start"
sleep 0.3
burst 5 0.02
prompt_works "SIGINTs between short solves"

# The same good calls as at the start.
type_line 'u2 = calmpix(f, 1.5, 1e-9, 8, 0.05, 30, 1); v2 = fillpix(f, region, data, 1, 2, 0.5, 1e-9, 8, 0.05, 30); x2 = ballstep(f(1:12), linspace(-1, 2, 12), 0.5); printf("FINAL %d %d %d\n", same(u2, ref_u), same(v2, ref_v), same(x2, ref_x));'
wait_for '^FINAL [01] [01] [01]' || fail "the final solves did not run"
grep -aq '^FINAL 1 1 1' "$out" || fail "the final solves differ from the first ones"

type_line 'exit(0)'
exec 3>&-
for _ in $(seq 1 100); do
    kill -0 "$script_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$script_pid" 2>/dev/null && fail "octave did not exit"
tr -d '\r' <"$out" | grep -aE '^(calmpix|fillpix) returned'
echo "PASS"
