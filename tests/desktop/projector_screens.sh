#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The projector action's scale on projectors' screens: the program started as the menu entry's action
# starts it, on private X servers of the common projector sizes, must come up at the largest scale at
# which the simulation window and its frame fit (the menu window, 500 x 289 at scale 1, shows it); a
# scale the user set stands, and no screen makes it smaller than 1.
# Usage: projector_screens.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=${1:?usage: projector_screens.sh PROGRAM SOURCE_DIR}
. "${2:?usage: projector_screens.sh PROGRAM SOURCE_DIR}/tools/xvfb.sh"
command -v xdotool >/dev/null || { echo "xdotool is missing (tools/deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
failures=0

# check SCREEN EXPECTED_FACTOR [VARIABLE=VALUE...]
check() {
    local screen=$1 factor=$2
    shift 2
    start_xvfb "$work" "$screen"
    env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR -u WAYLAND_DISPLAY \
        QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 XDG_RUNTIME_DIR="$work/runtime" TAMREL_PROJECTOR=1 "$@" \
        "$program" >"$work/app.log" 2>&1 &
    app_pid=$!
    local window="" size="" last=""
    # Bounded by the clock, generously (the sanitizer build on a busy machine starts slowly), and
    # over as soon as the program has ended.
    local end=$((SECONDS + 60))
    while [ $SECONDS -lt $end ] && kill -0 "$app_pid" 2>/dev/null; do
        window=$(xdotool search --onlyvisible --name '^Tamrel-Quisbo-Experiment$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    # Qt may show the window before it has its final size: read it until two readings agree.
    for _ in $(seq 25); do
        [ -n "$window" ] || break
        size=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | xargs)
        [ -n "$size" ] && [ "$size" = "$last" ] && break
        last=$size
        sleep 0.2
    done
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    stop_xvfb
    local width=${size% *} height=${size#* }
    if [ -n "$size" ] && awk -v w="$width" -v h="$height" -v f="$factor" \
        'BEGIN { d1 = w - 500 * f; d2 = h - 289 * f; exit !(d1 * d1 <= 1 && d2 * d2 <= 1) }'; then
        echo "ok: $screen $* -> menu ${width}x$height (scale $factor)"
    else
        echo "FAIL: $screen $* -> menu '${size}', scale $factor expected" >&2
        cat "$work/app.log" >&2
        failures=$((failures + 1))
    fi
}

check 1920x1080 1.75
check 1280x800 1.25
check 1024x768 1.25
check 800x600 1
check 1920x1080 1.5 QT_SCALE_FACTOR=1.5
[ "$failures" -eq 0 ] || exit 1
echo "the projector action fits every screen"
