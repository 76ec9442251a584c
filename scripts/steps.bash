# Quiet steps for the scripts in this folder (sourced, not run). Each step
# prints one line, "name ... ok (12 s)", and writes everything its command
# prints to a log file of its own; when a step fails, its line says so and
# gives the log's path. Under CI (CI set and not "false") the log of a
# failing step is printed as well, since a CI machine's files go with it.
#
#   steps_log_dir FOLDER              where the logs go (made when needed)
#   step "name" command args...       runs the command; returns its status
#   suite "name" build-folder [ctest arguments...]
#                                     runs the build's CTest suite and prints
#                                     CTest's closing lines and each failing
#                                     test's name with the path of its log
#   steps_count passed failed skipped adds a suite's counts to the tally
#                                     file $PIXTV_TEST_TALLY, when it is set
#   steps_total                       prints the tally's sums, "N passed,
#                                     N failed, N skipped"
#
# A script that must stop at the first failing step uses `step ... || exit`
# (or set -e); one that runs every suite keeps the status and exits non-zero
# at the end.

steps_logs="${steps_logs:-$PWD/logs}"

steps_log_dir() {
  steps_logs="$1"
}

# A file name from a step's or a test's name.
steps_slug() {
  local s="${1//[^A-Za-z0-9._-]/-}"
  while [[ "$s" == *--* ]]; do s="${s//--/-}"; done
  s="${s#-}"
  printf '%s' "${s%-}"
}

steps_in_ci() {
  [[ -n "${CI:-}" && "${CI:-}" != "false" ]]
}

steps_show_log() {
  if steps_in_ci; then
    echo "----- $1"
    cat "$1"
    echo "----- end of $1"
  fi
}

steps_count() {
  if [[ -n "${PIXTV_TEST_TALLY:-}" ]]; then
    echo "$1 $2 ${3:-0}" >>"$PIXTV_TEST_TALLY"
  fi
}

steps_total() {
  awk '{ passed += $1; failed += $2; skipped += $3 }
       END { printf "%d passed, %d failed, %d skipped\n", passed, failed, skipped }' \
    "${PIXTV_TEST_TALLY:-/dev/null}"
}

step() {
  local name="$1"
  shift
  mkdir -p "$steps_logs"
  local log
  log="$steps_logs/$(steps_slug "$name").log"
  local start=$SECONDS status=0
  printf '%s ... ' "$name"
  "$@" </dev/null >"$log" 2>&1 || status=$?
  if [[ $status -eq 0 ]]; then
    echo "ok ($((SECONDS - start)) s)"
  else
    echo "FAILED ($((SECONDS - start)) s, exit status $status); log: $log"
    steps_show_log "$log"
  fi
  return $status
}

suite() {
  local name="$1" dir="$2"
  shift 2
  mkdir -p "$steps_logs"
  local slug log tests
  slug="$(steps_slug "$name")"
  log="$steps_logs/$slug.log"
  tests="$steps_logs/$slug"
  local start=$SECONDS status=0
  printf '%s ... ' "$name"
  ctest --test-dir "$dir" --output-on-failure "$@" </dev/null >"$log" 2>&1 || status=$?
  if [[ $status -eq 0 ]]; then
    echo "ok ($((SECONDS - start)) s)"
  else
    echo "FAILED ($((SECONDS - start)) s); log: $log"
  fi

  # CTest's closing lines: the count, the total time and the failing tests.
  if ! grep -q 'tests passed, .* tests failed out of' "$log"; then
    echo "    no test results; the last lines of the log:"
    tail -n 15 "$log" | sed 's/^/    /'
    steps_show_log "$log"
    [[ $status -ne 0 ]] || status=1
    return $status
  fi
  sed -n '/tests passed, .* tests failed out of/p; /^Total Test time/p' "$log" | sed 's/^/    /'
  # "100% tests passed, 0 tests failed out of 154": failed is field 4, all
  # field 9; CTest counts the skipped tests, listed as "(Skipped)", among
  # the passed ones.
  steps_count $(awk '/tests passed, .* tests failed out of/ { all = $9; failed = $4 }
                     /^[[:space:]]*[0-9]+ - .* \(Skipped\)$/ { skipped++ }
                     END { print all - failed - skipped, failed, skipped + 0 }' "$log")
  local failed
  failed="$(sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$log" |
            sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (\([^)]*\))[[:space:]]*$/\1\t\2/p')"
  [[ -n "$failed" ]] || return $status

  # One log per failing test, cut from CTest's record of every test's output.
  echo "    The following tests FAILED:"
  rm -rf "$tests"
  mkdir -p "$tests"
  local record="$dir/Testing/Temporary/LastTest.log" test reason file
  while IFS=$'\t' read -r test reason; do
    file="$tests/$(steps_slug "$test").log"
    if [[ -f "$record" ]]; then
      awk -v want="$test" '
        /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); on = ($0 == want); next }
        on' "$record" >"$file"
    fi
    [[ -s "$file" ]] || file="$log"
    echo "      $test ($reason)   log: $file"
  done <<<"$failed"
  steps_show_log "$log"
  [[ $status -ne 0 ]] || status=1
  return $status
}
