#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The private desktop of the X11 tests: a virtual X server (Xvfb, 1280x1024) with a real window
# manager (openbox), and beside it a headless Wayland compositor (weston) for the platform choice.
#   x11_server.sh start DIR   starts them and writes DIR/display and DIR/runtime (Wayland's socket dir)
#   x11_server.sh stop DIR    stops every process that start left in DIR/pids
set -uo pipefail
cmd=${1:?start or stop}; dir=${2:?directory}

stop() {
    [ -f "$dir/pids" ] || return 0
    while read -r pid; do kill "$pid" 2>/dev/null; done <"$dir/pids"
    sleep 0.3
    while read -r pid; do kill -9 "$pid" 2>/dev/null; done <"$dir/pids"
    rm -f "$dir/pids"
}

if [ "$cmd" = stop ]; then
    stop
    exit 0
fi

stop
rm -rf "$dir" && mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"
for tool in Xvfb openbox xprop xdotool weston; do
    command -v "$tool" >/dev/null || { echo "x11_server: $tool is missing (tools/deps.sh installs it)" >&2; exit 1; }
done

# A display number nobody uses, claimed by Xvfb's own lock file.
for n in $(seq 140 220); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
echo $! >>"$dir/pids"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
export DISPLAY=":$n"

openbox --sm-disable >"$dir/openbox.log" 2>&1 &
echo $! >>"$dir/pids"
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || { echo "x11_server: openbox did not start" >&2; stop; exit 1; }

XDG_RUNTIME_DIR="$dir/runtime" weston --backend=headless-backend.so --socket=tamrel-wayland --idle-time=0 \
    >"$dir/weston.log" 2>&1 &
echo $! >>"$dir/pids"
for _ in $(seq 200); do [ -S "$dir/runtime/tamrel-wayland" ] && break; sleep 0.05; done
[ -S "$dir/runtime/tamrel-wayland" ] || { echo "x11_server: weston did not start" >&2; stop; exit 1; }

echo ":$n" >"$dir/display"
echo "x11_server: X display :$n with openbox, Wayland socket tamrel-wayland"
