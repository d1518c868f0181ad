#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An X11 test whose window manager has died says so, with the last lines of the window manager's
# log, as its one failure, and checks nothing on a desktop without one. On a desktop of its own
# (openbox), whose window manager is killed before the test program starts.
#   wm_died_test.sh X11_TEST WORKDIR
set -uo pipefail
test_program=${1:?x11_test}; dir=${2:?work directory}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/patience.sh"
trap 'bash "$here/x11_server.sh" stop "$dir"' EXIT
bash "$here/x11_server.sh" start "$dir" openbox || exit 1
[ -f "$dir/skip" ] && { echo "wm_died_test: skipped, $(cat "$dir/skip")"; exit 77; }

check=$(DISPLAY=$(cat "$dir/display") xprop -root _NET_SUPPORTING_WM_CHECK | awk '{ print $NF }')
kill -9 "$(cat "$dir/wm.pid")"
# Gone once the X server has ended its connection (its window with it).
began=$SECONDS
while DISPLAY=$(cat "$dir/display") xprop -id "$check" >/dev/null 2>&1; do
    within "$began" 10 || { echo "wm_died_test: the killed window manager's window $check stays"; exit 1; }
    sleep 0.05
done
# Its last words, as a window manager that dies of an error writes them (once it has gone, which
# writes at its own place in the file).
words="window manager's last line $RANDOM"
echo "$words" >>"$dir/wm.log"

TAMREL_X11_SERVER_DIR=$dir "$test_program" backdrop >"$dir/out" 2>&1
status=$?
cat "$dir/out"
failed=0
# expect WHAT COMMAND...: COMMAND must succeed, else WHAT went wrong.
expect() { local what=$1; shift; "$@" || { echo "wm_died_test: FAIL: $what"; failed=1; }; }
expect "the test ended with $status, not 1 (its one failure)" [ "$status" -eq 1 ]
expect "the test did not say that the window manager has gone" \
    grep -qF "the window manager (openbox) is no longer running at the start of this test program" "$dir/out"
expect "the test did not quote the last line of the window manager's log" grep -qF "$words" "$dir/out"
expect "the test checked the desktop without its window manager" bash -c "! grep -q 'X11Test::backdrop()' '$dir/out'"
exit $failed
