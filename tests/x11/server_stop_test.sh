#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The end of a desktop (x11_server.sh stop) leaves none of its processes behind, also none that its
# programs started on their own and that are in no list (plasmashell's workers, an accessibility
# bus), and ends nothing of another session. Stand-ins for those: a worker that names the session's
# runtime directory on its command line, one left to init that runs in the session, and one left to
# init that runs in another session. On an openbox desktop of its own.
#   server_stop_test.sh WORKDIR
set -uo pipefail
dir=${1:?work directory}
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/x11_server.sh" start "$dir" openbox || exit 1
[ -f "$dir/skip" ] && { echo "server_stop_test: skipped, $(cat "$dir/skip")"; exit 77; }

# leave FILE [VARIABLE=VALUE] COMMAND...: COMMAND started and left to init (its parent gone), its
# process in FILE.
leave() {
    local file=$1
    shift
    (env "$@" </dev/null >/dev/null 2>&1 & echo $! >"$file")
}
leave "$dir/named" bash -c 'exec -a "worker $0/runtime/worker.socket" sleep 600' "$dir"
leave "$dir/in-session" XDG_RUNTIME_DIR="$dir/runtime" sleep 600
leave "$dir/other-session" XDG_RUNTIME_DIR="$dir-other/runtime" sleep 600
other=$(cat "$dir/other-session")
trap 'kill "$other" 2>/dev/null; bash "$here/x11_server.sh" stop "$dir"' EXIT
parent=$(ps -o ppid= -p "$(cat "$dir/in-session")" | tr -d ' ')
[ "$parent" = 1 ] || { echo "server_stop_test: skipped, a process left here goes to $parent, not to init"; exit 77; }

xvfb=$(head -n 1 "$dir/pids")
bash "$here/x11_server.sh" stop "$dir"
failed=0
# expect WHAT COMMAND...: COMMAND must succeed, else WHAT went wrong.
expect() { local what=$1; shift; "$@" || { echo "server_stop_test: FAIL: $what"; failed=1; }; }
# Gone once it has ended: no more, or a zombie that init has not yet taken away.
gone() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
    stat=${stat##*) }
    [ "${stat:0:1}" = Z ]
}
expect "the worker that names the session's runtime directory is left running" gone "$(cat "$dir/named")"
expect "the process left to init in the session is left running" gone "$(cat "$dir/in-session")"
expect "a process of another session was ended" kill -0 "$other"
expect "the desktop's X server is left running" gone "$xvfb"
exit $failed
