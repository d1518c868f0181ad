# SPDX-License-Identifier: GPL-3.0-or-later
# A private virtual X server for the scripts that need a screen (the X11 tests, the package test,
# the benchmarks). Sourced: `start_xvfb DIR [WIDTHxHEIGHT]` starts Xvfb on a display nobody uses,
# exports DISPLAY and sets xvfb_pid; its log is DIR/xvfb.log. `stop_xvfb` ends it.
. "$(dirname "${BASH_SOURCE[0]}")/patience.sh"

start_xvfb() {
    local dir=${1:?directory} size=${2:-1280x1024} fd
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (tools/deps.sh installs it)" >&2; return 1; }
    # Xvfb claims a free display through its own lock files and writes the number it took to the
    # descriptor it is given, so servers started side by side never meet. -noreset: readiness probes
    # and scripted tools are clients that come and go; without it the server resets each time the
    # last of them leaves and turns away whoever connects during the reset (a program just started,
    # a window manager), which happens on a busy machine.
    rm -f "$dir/xvfb.display"
    exec {fd}>"$dir/xvfb.display"
    Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec {fd}>&-
    # Bounded by the clock, generously: a busy machine starts it slowly.
    local start=$SECONDS
    while within "$start" 30; do
        [ -s "$dir/xvfb.display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$dir/xvfb.display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        xvfb_pid=
        return 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$dir/xvfb.display")"
}

stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}
