#!/bin/bash
# Runs one test program for ctest, with its output as it comes.
#
# A run whose tests all passed can still end in failure when LeakSanitizer's
# leak check at exit cannot stop the process's threads: its tracer crashes
# ("Tracer caught signal") while Mesa's rendering threads are still going down.
# That is a failure of the checker, not of the program, so such a run (and
# only such a run) is made once more; a second failure stands.
set -o pipefail
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
    "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ] || [ "$attempt" -eq 2 ] ||
       ! grep -q 'Tracer caught signal' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
        exit "$status"
    fi
    echo "run-test: LeakSanitizer's tracer crashed after the tests passed; running the program once more"
done
