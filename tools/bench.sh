#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks (Release) and prints the table of the program's speed and size. Every figure
# but the pace is a ratio against a reference measured in the same run, so it means the same on a busy
# machine; the pace is measured against v / 4000 s, quiet and beside busy processes the benchmark
# starts and ends itself. Start-up and the pace are measured on a private virtual X server, the rest
# on Qt's offscreen platform.
# Exit status 0 when every target is met.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
. "$root/tools/xvfb.sh"
need_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

work=$(mktemp -d)
cleanup() {
    stop_xvfb || true
    rm -rf "$work"
}
trap cleanup EXIT

build="$root/build-bench"
echo "Building the benchmarks in $build ..."
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMREL_BUILD_TESTS=OFF \
        -DTAMREL_BUILD_BENCH=ON && cmake --build "$build" --target bench_table; } >"$work/build.log" 2>&1
then
    cat "$work/build.log" >&2
    exit 1
fi

start_xvfb "$work" 1280x1024

echo "Measuring (one to three minutes) ..."
mkdir -m 700 "$work/runtime"
status=0
XDG_RUNTIME_DIR="$work/runtime" QT_FONT_DPI=96 QT_SCALE_FACTOR=1 TAMREL_BENCH_X_SERVER_PID="$xvfb_pid" \
    "$build/bench/bench_table" || status=$?
exit "$status"
