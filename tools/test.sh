#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and runs every test, in four stages: the normal build, the same suite again
# under AddressSanitizer + UndefinedBehaviorSanitizer (leak checking on), a bounded fuzzing run of
# the dialog-answer reader, and the browser edition. Every stage runs, whatever the one before it
# gave; the command ends with one summary: each stage's passed, failed and skipped tests, the names of
# the failed ones (a build that fails counts as one failed test of its stage), and a last line
# "N passed, N failed, N skipped". The exit status is 0 only when nothing failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DESKTOP_TEST_PACKAGES[@]}" ||
    { echo "test.sh: the Debian packages could not be installed" >&2; exit 1; }
jobs=${TAMREL_JOBS:-$(nproc)}  # TAMREL_JOBS lowers it on a shared machine
ctest_args=(--output-on-failure -j "$jobs" --timeout 600)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

lines=() total_passed=0 total_failed=0 total_skipped=0
# record STAGE SECONDS PASSED FAILED SKIPPED FAILED_NAMES SKIPPED_NAMES
record() {
    local line
    line=$(printf '%-18s %4d passed, %d failed, %d skipped  (%d min %02d s)' "$1:" "$3" "$4" "$5" $(($2 / 60)) $(($2 % 60)))
    [ -n "$6" ] && line+=$'\n'"    failed: $6"
    [ -n "$7" ] && line+=$'\n'"    skipped: $7"
    lines+=("$line")
    total_passed=$((total_passed + $3)) total_failed=$((total_failed + $4)) total_skipped=$((total_skipped + $5))
}

# stage NAME BUILD_DIR BUILD_FUNCTION [CTEST ARGUMENTS...]: builds, then runs the stage's tests.
stage() {
    local name=$1 dir=$2 build=$3 start=$SECONDS passed failed skipped failed_names skipped_names
    shift 3
    echo "== $name"
    if ! "$build"; then
        echo "test.sh: $name: the build failed"
        record "$name" $((SECONDS - start)) 0 1 0 "(the build)" ""
        return
    fi
    rm -f "$results/junit.xml"
    ctest --test-dir "$dir" --output-junit "$results/junit.xml" "$@"
    { read -r passed failed skipped; read -r failed_names; read -r skipped_names; } \
        < <(/usr/bin/python3 "$root/tools/ctest_counts.py" "$results/junit.xml")
    record "$name" $((SECONDS - start)) "$passed" "$failed" "$skipped" "$failed_names" "$skipped_names"
}

build_normal() {
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
        cmake --build "$root/build" -j "$jobs"
}
stage "normal build" "$root/build" build_normal "${ctest_args[@]}"

build_sanitizer() {
    cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAMREL_SANITIZE=ON >/dev/null &&
        cmake --build "$root/build-asan" -j "$jobs"
}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# Not again here: the package (which would package the sanitized programs) and the checks of the tree
# that use no program of the build (label "tree": the sources' licence lines, the test command's and
# the mutation command's own tests on projects of their own, the Orca lock's wait).
stage "sanitizer build" "$root/build-asan" build_sanitizer "${ctest_args[@]}" -LE "package|tree"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

build_fuzz() {
    cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAMREL_BUILD_TESTS=OFF -DTAMREL_FUZZ=ON >/dev/null &&
        cmake --build "$root/build-fuzz" -j "$jobs" --target answer_fuzz
}
stage "fuzzing" "$root/build-fuzz" build_fuzz "${ctest_args[@]}" -R answer_fuzz

build_web() { "$root/tools/web.sh" --no-tests; }
web_jobs=${TAMREL_JOBS:-$((jobs < 8 ? jobs : 8))}
stage "browser edition" "$root/build-web" build_web --output-on-failure -j "$web_jobs" --timeout 900

echo
echo "== summary"
printf '%s\n' "${lines[@]}"
echo "$total_passed passed, $total_failed failed, $total_skipped skipped"
[ "$total_failed" -eq 0 ]
