#!/bin/bash
# Runs one test program for ctest.
#
# A run whose tests all passed can still end in failure when LeakSanitizer's
# leak check at exit cannot stop the process's threads: its tracer crashes
# ("Tracer caught signal") while Mesa's rendering threads are still going down.
# That is a failure of the checker, not of the program, so such a run (and
# only such a run) is made once more; a second failure stands.
#
# A failed run prints what failed (the failed tests, sanitizer reports and
# assertion lines) before its whole output: a log that is cut after its first
# lines still names the fault.
set -o pipefail
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
    "$@" >"$log" 2>&1
    status=$?
    if [ "$status" -eq 0 ] || [ "$attempt" -eq 2 ] ||
       ! grep -q 'Tracer caught signal' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
        break
    fi
    cat "$log"
    echo "run-test: LeakSanitizer's tracer crashed after the tests passed; running the program once more"
done
if [ "$status" -ne 0 ]; then
    echo "run-test: $(basename "$1") failed with status $status; what failed:"
    grep -n -E -A4 '^\[  FAILED  \]|Failure$|^SUMMARY: |^==[0-9]+==ERROR|runtime error|Tracer caught signal|^terminate called' "$log" | head -80
    echo "run-test: the whole output follows"
fi
cat "$log"
exit "$status"
