#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The turn of the Orca test (a11y_probe.sh): while another build tree's Orca test keeps the turn past
# the bound of the wait for it, the test fails and says whose turn it was; it does not skip (which
# would hide it) and does not run Orca beside the other one. On a lock of its own, not the user's.
#   orca_turn_test.sh PROBE_SCRIPT WORKDIR
set -uo pipefail
probe=${1:?a11y_probe.sh}; dir=${2:?work directory}
[ -x /usr/bin/orca ] || { echo "orca_turn_test: skipped, Orca is not installed"; exit 77; }
rm -rf "$dir" && mkdir -p "$dir"
lock=$dir/orca.lock
holder="the other tree's test (process 4711) since 12:00:00"
exec {held}>"$lock"
flock "$held"
echo "$holder" >"$lock"

began=$SECONDS
A11Y_PROBE_ORCA_LOCK=$lock A11Y_PROBE_ORCA_TURN_SECONDS=2 bash "$probe" /bin/false "$dir/probe" orca >"$dir/out" 2>&1 {held}>&-
status=$? waited=$((SECONDS - began))
cat "$dir/out"
failed=0
# expect WHAT COMMAND...: COMMAND must succeed, else WHAT went wrong.
expect() { local what=$1; shift; "$@" || { echo "orca_turn_test: FAIL: $what"; failed=1; }; }
expect "the probe ended with $status, not 1 (failed)" [ "$status" -eq 1 ]
expect "the probe did not say whose turn it was" grep -qF "held by $holder" "$dir/out"
expect "the probe gave up after $waited s, before its bound of 2 s" [ "$waited" -ge 2 ]
expect "the probe started an X server while the turn was not its own" [ ! -e "$dir/probe/xvfb.log" ]
exit $failed
