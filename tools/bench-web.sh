#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The browser edition's benchmark, beside tools/bench.sh: builds the browser edition (build-web/) and
# the desktop's sweep (build-bench/), then measures in headless Chromium and prints one table. Not part
# of the tests. Exit status 0 when every target is met.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
"$root/tools/web.sh" --no-tests >/dev/null
build="$root/build-bench"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMREL_BUILD_TESTS=OFF \
        -DTAMREL_BUILD_BENCH=ON && cmake --build "$build" --target sweep_seconds; } >"$log" 2>&1
then
    cat "$log" >&2
    exit 1
fi
echo "Measuring in the browser (about a minute) ..."
QT_FONT_DPI=96 QT_SCALE_FACTOR=1 /usr/bin/python3 "$root/web/bench/web_bench.py" \
    --page "$root/build-web/tamrel.html" --native-sweep "$build/bench/sweep_seconds"
