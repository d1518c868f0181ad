#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program followed through the real accessibility bus: a private X server with a window manager,
# a private session bus with the AT-SPI bus and registry on it, accessibility switched on as a screen
# reader switches it on, then a11y_probe.py drives one run by keyboard.
#   a11y_probe.sh PROGRAM WORKDIR
set -uo pipefail
program=${1:?program}; dir=${2:?work directory}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xprop xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "a11y_probe: $tool is missing (tools/deps.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c "import pyatspi" || { echo "a11y_probe: python3-pyatspi is missing" >&2; exit 1; }
rm -rf "$dir" && mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    pids=()
}
trap cleanup EXIT

# A display nobody uses, claimed by Xvfb itself (other tests start servers at the same time).
. "$here/../../tools/xvfb.sh"
start_xvfb "$dir" 1280x1024 || exit 1
pids+=("$xvfb_pid")
export XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=xcb
openbox --sm-disable >"$dir/openbox.log" 2>&1 &
pids+=($!)
# Bounded by the clock, generously: on a busy machine each try takes longer.
end=$((SECONDS + 60))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if [ $SECONDS -ge $end ] || ! kill -0 "${pids[-1]}" 2>/dev/null; then
        echo "a11y_probe: openbox did not start: $(tail -n 3 "$dir/openbox.log" | tr '\n' ' ')" >&2
        exit 1
    fi
    sleep 0.05
done

# Inside its own session bus, which ends with it: the AT-SPI bus, accessibility on, the probe.
dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1/atspi.log" 2>&1 &
    launcher=$!
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.05
    done
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
    /usr/bin/python3 "$2/a11y_probe.py" "$3"
    status=$?
    kill $launcher 2>/dev/null
    exit $status
' probe "$dir" "$here" "$program"
status=$?
cleanup
exit $status
