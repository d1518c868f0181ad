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
need_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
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

# Xvfb picks a free display and writes its number to the descriptor it is given.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

echo "Measuring (about a minute) ..."
mkdir -m 700 "$work/runtime"
status=0
DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$work/runtime" QT_FONT_DPI=96 QT_SCALE_FACTOR=1 \
    "$build/bench/bench_table" || status=$?
exit "$status"
