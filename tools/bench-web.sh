#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The browser edition's benchmark, beside tools/bench.sh: builds the browser edition (build-web/) and
# the desktop's sweep (build-bench/), then measures in Chromium, Firefox and WebKit and prints one
# table. Not part of the tests. Exit status 0 when every target is met. --engines chromium,webkit
# measures the pace in those engines only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
"$root/tools/web.sh" --no-tests >/dev/null
build="$root/build-bench"
jobs=${TAMREL_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMREL_BUILD_TESTS=OFF \
        -DTAMREL_BUILD_BENCH=ON && cmake --build "$build" -j "$jobs" --target sweep_seconds; } >"$log" 2>&1
then
    cat "$log" >&2
    exit 1
fi
# Firefox and WebKit run on a private X server.
. "$root/tools/xvfb.sh"
xdir=$(mktemp -d)
trap 'stop_xvfb; rm -f "$log"; rm -rf "$xdir"' EXIT
start_xvfb "$xdir" 1920x1200
echo "Measuring in the browsers (about five minutes) ..."
QT_FONT_DPI=96 QT_SCALE_FACTOR=1 /usr/bin/python3 "$root/web/bench/web_bench.py" \
    --page "$root/build-web/tamrel.html" --native-sweep "$build/bench/sweep_seconds" "$@"
