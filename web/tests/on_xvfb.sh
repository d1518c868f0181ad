#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private virtual X server of its own (tools/xvfb.sh), for the browsers that need
# one: on_xvfb.sh ROOT COMMAND...
set -euo pipefail
root=$1
shift
. "$root/tools/xvfb.sh"
dir=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$dir"' EXIT
# Room for a projector's viewport of 1920 x 1080 with the browser's own bars around it.
start_xvfb "$dir" 2560x1600
"$@"
