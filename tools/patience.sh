# SPDX-License-Identifier: GPL-3.0-or-later
# How long a wait may last on a machine that is answering slowly. Sourced: `patient SECONDS` prints
# SECONDS (a bound that suits a quiet machine) grown by the machine's load: the load average of the
# last minute per core this process may run on (its CPU affinity, as nproc counts them), at least 1
# and at most 8. A wait bounded so is for a condition; the bound only says how long a failure takes.
# tests/support/patience.h and the accessibility probe reckon it the same way.
patient() {
    awk -v seconds="$1" -v cores="$(nproc)" '{
        factor = $1 / cores
        if (factor < 1) factor = 1
        if (factor > 8) factor = 8
        bound = seconds * factor
        printf "%d\n", bound == int(bound) ? bound : int(bound) + 1
    }' /proc/loadavg
}

# within START SECONDS: whether a wait that began at START (by bash's SECONDS) is still inside its
# bound, SECONDS grown by patient. The bound is reckoned from the load as it is now (at most once a
# second), so a load that rises while the wait lasts makes it longer.
within() {
    local spent=$((SECONDS - $1))
    [ "$spent" -lt "$2" ] && return 0
    if [ "${_within_reckoned:-}" != "$SECONDS $2" ]; then
        _within_bound=$(patient "$2") _within_reckoned="$SECONDS $2"
    fi
    [ "$spent" -lt "$_within_bound" ]
}

# until_within SECONDS COMMAND...: COMMAND tried every 50 ms until it succeeds, for at most SECONDS
# (grown by patient, see within) by the clock; the status of its last try.
until_within() {
    local seconds=$1 start=$SECONDS
    shift
    until "$@"; do
        within "$start" "$seconds" || { "$@"; return; }
        sleep 0.05
    done
}
