#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the browser edition in build-web/ (tamrel.html, one file, and site/, the same as a folder for
# a web server) and, unless --no-tests is given, runs its tests: the core's tests under node, the
# core against the native build, the page in Chromium, Firefox ESR and WebKitGTK.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
need_packages "${WEB_PACKAGES[@]}"
jobs=${TAMREL_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

# emscripten's optimizer loads Debian's acorn, which a node installed elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root/web" -B "$root/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTAMREL_DESKTOP_BUILD="$root/build" >/dev/null
cmake --build "$root/build-web" -j "$jobs"
echo "Browser edition: $root/build-web/tamrel.html ($(stat -c %s "$root/build-web/tamrel.html") bytes), $root/build-web/site/"
[ "${1:-}" = "--no-tests" ] && exit 0
ctest --test-dir "$root/build-web" --output-on-failure -j "$jobs" --timeout 900
