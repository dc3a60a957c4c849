#!/bin/bash
# Runs, for ctest, every case of a test program that matches a GoogleTest
# filter in a process of its own: cases that need what a process sets up only
# once (the window, the whole start-up) fresh. Each run goes through
# run-test.sh; the output names each case, and the run fails if any case does.
# GoogleTest's shard variables, when set, pick every n-th case here; the
# single-case runs themselves are not sharded.
#   run-fresh.sh PROGRAM FILTER
set -o pipefail
program=$1 filter=$2
here=$(dirname "${BASH_SOURCE[0]}")
shards=${GTEST_TOTAL_SHARDS:-1} shard=${GTEST_SHARD_INDEX:-0}
unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX
list=$("$program" --gtest_list_tests --gtest_filter="$filter") || exit 1
cases=()
suite=
index=0
while IFS= read -r line; do
    line=${line%%#*}
    case "$line" in
        "  "*) [ $((index % shards)) -eq "$shard" ] && cases+=("$suite${line//[[:space:]]/}")
               index=$((index + 1)) ;;
        *.)    suite=$line ;;
    esac
done <<<"$list"
failed=()
for name in "${cases[@]}"; do
    echo "run-fresh: $name"
    "$here/run-test.sh" "$program" --gtest_filter="$name" || failed+=("$name")
done
echo "run-fresh: ${#cases[@]} cases, each in a process of its own; ${#failed[@]} failed"
for name in "${failed[@]}"; do
    echo "run-fresh: FAILED $name"
done
# A filter that matches nothing is a mistake; a shard may be left with no case.
[ "$index" -gt 0 ] && [ ${#failed[@]} -eq 0 ]
