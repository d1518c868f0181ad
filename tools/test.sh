#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and runs every test: the normal build, the same suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer (leak checking on), and a bounded fuzzing run of the
# dialog-answer reader.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DESKTOP_TEST_PACKAGES[@]}"
jobs=${TAMREL_JOBS:-$(nproc)}  # TAMREL_JOBS lowers it on a shared machine
ctest_args=(--output-on-failure -j "$jobs" --timeout 600)

echo "== normal build"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" "${ctest_args[@]}"

echo "== sanitizer build"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAMREL_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$root/build-asan" "${ctest_args[@]}" -LE package
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

echo "== fuzzing the dialog-answer reader"
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAMREL_BUILD_TESTS=OFF -DTAMREL_FUZZ=ON >/dev/null
cmake --build "$root/build-fuzz" -j "$jobs" --target answer_fuzz
ctest --test-dir "$root/build-fuzz" "${ctest_args[@]}" -R answer_fuzz

echo "== the browser edition"
"$root/tools/web.sh"
