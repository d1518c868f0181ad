#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test command's counts of a CTest run: a small project with one test of each outcome is run by
# ctest, and tools/ctest_counts.py must count as failed what CTest counts as failed (a timeout, a test
# whose fixture failed, a missing program), as skipped only what chose to skip or is disabled.
#   ctest_counts_test.sh SOURCE_ROOT WORK_DIRECTORY
set -uo pipefail
root=${1:?source root}; dir=${2:?work directory}
rm -rf "$dir" && mkdir -p "$dir"
cmake -S "$root/tests/command/outcomes" -B "$dir/build" >/dev/null || exit 1
ctest --test-dir "$dir/build" -j 4 --output-junit "$dir/junit.xml" >"$dir/ctest.log" 2>&1
[ -s "$dir/junit.xml" ] || { echo "ctest wrote no JUnit file"; cat "$dir/ctest.log"; exit 1; }
status=0
expect() {  # expect WHAT EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: expected '$2', got '$3'"
        status=1
    fi
}
sorted() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'; }
{ read -r counts; read -r failed; read -r skipped; } < <(/usr/bin/python3 "$root/tools/ctest_counts.py" "$dir/junit.xml")
expect "the counts (passed failed skipped)" "2 5 3" "$counts"
expect "the failed tests" "fails needs_the_failed_setup program_missing setup_fails times_out" "$(sorted "$failed")"
expect "the skipped tests" "disabled skips skips_by_its_output" "$(sorted "$skipped")"

# No file (ctest did not get as far as the tests): one failure, never a pass.
{ read -r counts; read -r failed; } < <(/usr/bin/python3 "$root/tools/ctest_counts.py" "$dir/none.xml")
expect "the counts without a file" "0 1 0" "$counts"
[ -n "$failed" ] || { echo "FAIL: no name for the failure without a file"; status=1; }
[ $status -eq 0 ] && echo "ctest_counts: every outcome counted as CTest counts it"
exit $status
