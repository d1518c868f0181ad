#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program followed through the real accessibility bus: a private X server with a window manager,
# a private session bus with the AT-SPI bus and registry on it, accessibility switched on as a screen
# reader switches it on, then a11y_probe.py drives one run by keyboard. With "orca", the screen reader
# itself listens on the same bus, and the run's end counts as told only once Orca has spoken it; where
# Orca cannot start, the probe skips (77) and says why.
#   a11y_probe.sh PROGRAM WORKDIR [orca]
# A11Y_PROBE_CLIENT names another client to drive the run in place of a11y_probe.py (the browser
# edition's, in web/tests); it is given PROGRAM. A11Y_PROBE_ORCA_LOCK and A11Y_PROBE_ORCA_TURN_SECONDS
# name another lock for Orca's turn and another bound of the wait for it (the test of the turn).
set -uo pipefail
program=${1:?program}; dir=${2:?work directory}; reader=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xprop xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "a11y_probe: $tool is missing (tools/deps.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c "import pyatspi" || { echo "a11y_probe: python3-pyatspi is missing" >&2; exit 1; }
if [ "$reader" = orca ]; then
    [ -x /usr/bin/orca ] || { echo "a11y_probe: skipped, Orca is not installed (tools/deps.sh installs it)"; exit 77; }
fi
. "$here/../../tools/xvfb.sh"
rm -rf "$dir" && mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    pids=()
}
trap cleanup EXIT

if [ "$reader" = orca ]; then
    # Orca starts only where it is the one Orca of its user. The Orca tests of this user's build
    # trees (the sanitizer build, another checkout, a second run beside this one) take turns through
    # a lock, held by a process of its own until this script ends, which writes into the lock whose
    # turn it is. The turn is waited for as long as another tree's test may keep it: its own run,
    # whose waits grow with the load, lasts at most 900 s (CTest's timeout of this test leaves room
    # for that wait and this test's own run). A turn kept longer is a test gone wrong
    # elsewhere, and this one fails saying whose. Another Orca (the user's own screen reader) is never
    # told to make way: then the test skips, as Orca cannot start here.
    lock=${A11Y_PROBE_ORCA_LOCK:-/tmp/tamrel-orca-$(id -u).lock} turn_seconds=${A11Y_PROBE_ORCA_TURN_SECONDS:-900} asked=$SECONDS
    flock -w "$turn_seconds" "$lock" sh -c '
        echo "$4 (process $2) since $(date -u +%T)" >"$3"; echo taken >"$1"
        while kill -0 "$2" 2>/dev/null; do sleep 0.2; done
        : >"$3"' turn "$dir/orca-turn" $$ "$lock" "$dir" &
    pids+=($!)
    while [ ! -s "$dir/orca-turn" ] && kill -0 "${pids[-1]}" 2>/dev/null; do sleep 0.1; done
    if [ ! -s "$dir/orca-turn" ]; then
        holder=$(cat "$lock" 2>/dev/null)
        echo "a11y_probe: FAIL: no turn for Orca in $((SECONDS - asked)) s; it was held by ${holder:-a test that does not say whose}" >&2
        exit 1
    fi
    [ $((SECONDS - asked)) -ge 2 ] && echo "a11y_probe: Orca's turn came after $((SECONDS - asked)) s"
    if pgrep -u "$(id -u)" -x orca >/dev/null; then
        echo "a11y_probe: skipped, another Orca already runs for this user"; exit 77
    fi
fi

# A display nobody uses, claimed by Xvfb itself (other tests start servers at the same time).
start_xvfb "$dir" 1280x1024 || exit 1
pids+=("$xvfb_pid")
export XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=xcb
openbox --sm-disable >"$dir/openbox.log" 2>&1 &
pids+=($!)
# Bounded by the clock, generously and more so on a busy machine (tools/patience.sh).
start=$SECONDS
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if ! within "$start" 60 || ! kill -0 "${pids[-1]}" 2>/dev/null; then
        echo "a11y_probe: openbox did not start: $(tail -n 3 "$dir/openbox.log" | tr '\n' ' ')" >&2
        exit 1
    fi
    sleep 0.05
done

# Inside its own session bus, which ends with it: the AT-SPI bus, accessibility on, the probe.
dbus-run-session -- bash -c '
    . "$2/../../tools/patience.sh"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1/atspi.log" 2>&1 &
    launcher=$!
    bus_answers() {
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
    }
    until_within 5 bus_answers
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
    reader=
    if [ "$4" = orca ]; then
        # Orca writes what it says to speech into its debug log; its own option for that file buffers
        # it until Orca ends, so the log is written line by line here. Speech and braille are off:
        # what counts is what Orca decides to say, not a voice. Only the lines the probe reads are
        # written (what goes to speech, what stops it, the start, the queue pruned in a flood): the
        # full debug output of Orca asks the program about every object of every event, which on a busy
        # machine puts Orca so far behind that it prunes its queue, the announcements among it.
        # Orca drops its own messages (what flat review reads, a live region of a web page) while
        # speech is off before they reach speech; they are written as MESSAGE OUTPUT.
        mkdir -p "$1/orca-prefs"
        /usr/bin/python3 -c "
import runpy, sys
from orca import debug
log = open(sys.argv[1], \"w\", buffering=1)
marks = (\"SPEECH OUTPUT\", \"Interrupting presentation\", \"Startup complete\", \"Pruning event queue\")
def println(level, text=\"\", timestamp=False):
    if any(mark in text for mark in marks):
        log.write(text + \"\\n\")
debug.debugLevel = debug.LEVEL_OFF
debug.println = println
from orca.scripts import default
def message(self, string, *args, **kwargs):
    log.write(\"MESSAGE OUTPUT: %r\\n\" % string)
default.Script.speakMessage = default.Script.presentMessage = message
sys.argv = [\"orca\"] + sys.argv[2:]
runpy.run_path(\"/usr/bin/orca\", run_name=\"__main__\")
" "$1/orca.log" -u "$1/orca-prefs" -d speech -d braille -d main-window -d splash-window >"$1/orca.out" 2>&1 &
        reader=$!
        # An Orca that cannot start ends; one that is only slow on a busy machine is waited for.
        orca_log=$1/orca.log asked=$SECONDS
        started() { grep -aq "ORCA: Startup complete" "$orca_log" 2>/dev/null || ! kill -0 $reader 2>/dev/null; }
        until_within 60 started
        if ! grep -aq "ORCA: Startup complete" "$orca_log" 2>/dev/null; then
            echo "a11y_probe: skipped, Orca did not start:"; cat "$1/orca.out"
            kill $reader $launcher 2>/dev/null
            exit 77
        fi
        echo "a11y_probe: Orca started in $((SECONDS - asked)) s"
        export A11Y_PROBE_ORCA_LOG="$1/orca.log"
    fi
    /usr/bin/python3 "${A11Y_PROBE_CLIENT:-$2/a11y_probe.py}" "$3"
    status=$?
    if [ -n "$reader" ]; then
        # Orca ends in its own time; the next Orca of this user starts only once it has.
        kill $reader 2>/dev/null
        until_within 5 eval "! kill -0 $reader 2>/dev/null"
        kill -9 $reader 2>/dev/null
        wait $reader 2>/dev/null
    fi
    kill $launcher 2>/dev/null
    exit $status
' probe "$dir" "$here" "$program" "$reader"
status=$?
cleanup
exit $status
