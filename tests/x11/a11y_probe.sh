#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program followed through the real accessibility bus: a private X server with a window manager,
# a private session bus with the AT-SPI bus and registry on it, accessibility switched on as a screen
# reader switches it on, then a11y_probe.py drives one run by keyboard. With "orca", the screen reader
# itself listens on the same bus, and the run's end counts as told only once Orca has spoken it; where
# Orca cannot start, the probe skips (77) and says why.
#   a11y_probe.sh PROGRAM WORKDIR [orca]
set -uo pipefail
program=${1:?program}; dir=${2:?work directory}; reader=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xprop xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "a11y_probe: $tool is missing (tools/deps.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c "import pyatspi" || { echo "a11y_probe: python3-pyatspi is missing" >&2; exit 1; }
if [ "$reader" = orca ]; then
    [ -x /usr/bin/orca ] || { echo "a11y_probe: skipped, Orca is not installed (tools/deps.sh installs it)"; exit 77; }
    # Orca starts only where it is the one Orca of its user; it is never told to replace another one.
    if pgrep -u "$(id -u)" -x orca >/dev/null; then
        echo "a11y_probe: skipped, another Orca already runs for this user"; exit 77
    fi
fi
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
    reader=
    if [ "$4" = orca ]; then
        # Orca writes what it says to speech into its debug log; its own option for that file buffers
        # it until Orca ends, so the log is opened line by line here. Speech and braille are off: what
        # counts is what Orca decides to say, not a voice.
        mkdir -p "$1/orca-prefs"
        /usr/bin/python3 -c "
import runpy, sys
from orca import debug
debug.debugLevel = debug.LEVEL_INFO
debug.debugFile = open(sys.argv[1], \"w\", buffering=1)
sys.argv = [\"orca\"] + sys.argv[2:]
runpy.run_path(\"/usr/bin/orca\", run_name=\"__main__\")
" "$1/orca.log" -u "$1/orca-prefs" -d speech -d braille -d main-window -d splash-window >"$1/orca.out" 2>&1 &
        reader=$!
        for _ in $(seq 200); do
            grep -aq "ORCA: Startup complete" "$1/orca.log" 2>/dev/null && break
            kill -0 $reader 2>/dev/null || break
            sleep 0.05
        done
        if ! grep -aq "ORCA: Startup complete" "$1/orca.log" 2>/dev/null; then
            echo "a11y_probe: skipped, Orca did not start:"; cat "$1/orca.out"
            kill $reader $launcher 2>/dev/null
            exit 77
        fi
        export A11Y_PROBE_ORCA_LOG="$1/orca.log"
    fi
    /usr/bin/python3 "$2/a11y_probe.py" "$3"
    status=$?
    if [ -n "$reader" ]; then
        # Orca ends in its own time; the next Orca of this user starts only once it has.
        kill $reader 2>/dev/null
        for _ in $(seq 100); do kill -0 $reader 2>/dev/null || break; sleep 0.05; done
        kill -9 $reader 2>/dev/null
        wait $reader 2>/dev/null
    fi
    kill $launcher 2>/dev/null
    exit $status
' probe "$dir" "$here" "$program" "$reader"
status=$?
cleanup
exit $status
