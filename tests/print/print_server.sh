#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private CUPS scheduler for the printing tests, so that they never touch the machine's own printers
# and need no printer at all.
#
#   print_server.sh start DIR   configures and starts a scheduler on a free port of 127.0.0.1 with one
#                               queue, "tamrel-test", made the default; writes "127.0.0.1:PORT" to
#                               DIR/server (the value for CUPS_SERVER)
#   print_server.sh stop DIR    stops it
#
# The queue is raw: Qt hands CUPS a finished PDF and a raw queue passes it on unchanged, so no filter or
# driver is involved. CUPS writes nothing for a raw queue on a file: device (no filter ever opens the
# file), so the queue has a small backend of its own instead, which stores job N as DIR/out/job-N.pdf.
# It renames the file into place only once it is complete, so a test may read any job file it sees.
#
# Works as root (the scheduler then starts the backend as root too: it is mode 0700) and as an ordinary
# user (everything runs as that user).

set -euo pipefail
export LC_ALL=C
# The scheduler and lpadmin live in sbin, which an ordinary user's PATH often lacks.
export PATH=$PATH:/usr/sbin:/sbin

usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}

[ $# -eq 2 ] || usage
command=$1
dir=$2
[ "${dir#/}" != "$dir" ] || dir=$(pwd)/$dir

queue=tamrel-test
system_serverbin=/usr/lib/cups
if command -v cups-config >/dev/null 2>&1; then
    system_serverbin=$(cups-config --serverbin)
fi

running_pid() {
    local pid
    [ -f "$dir/cupsd.pid" ] || return 1
    pid=$(cat "$dir/cupsd.pid")
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ] || return 1
    echo "$pid"
}

stop_server() {
    local pid i
    if pid=$(running_pid); then
        kill -TERM "$pid" 2>/dev/null || true
        for ((i = 0; i < 100; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid" "$dir/server"
}

free_port() {
    # A random port of the dynamic range that nothing answers on. Another program may still take it
    # first; the start loop then simply tries again.
    local port
    while :; do
        port=$((RANDOM % 16000 + 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return
        fi
    done
}

write_server_bin() {
    local sub
    mkdir -p "$dir/bin/backend"
    for sub in cgi-bin daemon driver filter monitor notifier; do
        [ -e "$system_serverbin/$sub" ] && ln -s "$system_serverbin/$sub" "$dir/bin/$sub"
    done
    # Called without arguments a backend lists the devices it offers; with them it prints one job,
    # read from the file in $6 or, when there is none, from standard input.
    cat >"$dir/bin/backend/tamrel" <<BACKEND
#!/bin/sh
umask 022
if [ \$# -eq 0 ]; then
    echo 'file tamrel:/ "Unknown" "Tamrel test output"'
    exit 0
fi
out='$dir/out'
part="\$out/.job-\$1.part"
if [ -n "\${6:-}" ]; then
    cat "\$6" >"\$part" || exit 1
else
    cat >"\$part" || exit 1
fi
mv "\$part" "\$out/job-\$1.pdf"
BACKEND
    # Mode 0700 makes a root scheduler run the backend as root, so that it can write to DIR/out even
    # when DIR lies in a home directory the lp account cannot enter.
    chmod 0700 "$dir/bin/backend/tamrel"
}

write_config() {
    local port=$1 user group systemgroup
    if [ "$(id -u)" -eq 0 ]; then
        # A root scheduler refuses to run filters as root; lp is the usual account for them.
        user=lp
        group=lp
        systemgroup=root
    else
        user=$(id -un)
        group=$(id -gn)
        systemgroup=$group
    fi
    cat >"$dir/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
LogLevel warn
MaxLogSize 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
    cat >"$dir/conf/cups-files.conf" <<CONF
User $user
Group $group
SystemGroup $systemgroup
Printcap $dir/run/printcap
ServerRoot $dir/conf
ServerBin $dir/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
CacheDir $dir/cache
StateDir $dir/run
RequestRoot $dir/spool
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
CONF
}

answers() {
    timeout 5 lpstat -h "127.0.0.1:$1" -r 2>/dev/null | grep -q "scheduler is running"
}

add_queue() {
    local server=127.0.0.1:$1
    timeout 10 lpadmin -h "$server" -p "$queue" -E -v tamrel:/ -m raw -o printer-error-policy=abort-job &&
        timeout 10 lpadmin -h "$server" -d "$queue"
}

start_server() {
    local attempt i port pid tool
    for tool in cupsd lpadmin lpstat; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "$0: $tool is missing (Debian packages cups-daemon and cups-client)" >&2
            return 1
        fi
    done
    stop_server
    rm -rf "$dir/bin" "$dir/conf" "$dir/cache" "$dir/run" "$dir/spool" "$dir/log" "$dir/out"
    mkdir -p "$dir/conf/ppd" "$dir/cache" "$dir/run" "$dir/spool/tmp" "$dir/log" "$dir/out"
    write_server_bin

    for ((attempt = 0; attempt < 3; attempt++)); do
        port=$(free_port)
        write_config "$port"
        # In the foreground (-f) so that this is the scheduler's own pid; detached from every stream
        # so that whoever waits for this script's output (CTest) does not wait for the scheduler.
        setsid cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" \
            </dev/null >"$dir/log/cupsd.out" 2>&1 &
        pid=$!
        echo "$pid" >"$dir/cupsd.pid"
        for ((i = 0; i < 100; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            if answers "$port"; then
                if ! add_queue "$port" 2>"$dir/log/lpadmin.out"; then
                    echo "$0: the queue could not be set up" >&2
                    cat "$dir/log/lpadmin.out" >&2
                    stop_server
                    return 1
                fi
                echo "127.0.0.1:$port" >"$dir/server"
                echo "print server on 127.0.0.1:$port, pid $pid, jobs in $dir/out"
                return 0
            fi
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        rm -f "$dir/cupsd.pid"
    done
    echo "$0: the print server did not start" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    return 1
}

case $command in
    start) mkdir -p "$dir" && start_server ;;
    stop) stop_server ;;
    *) usage ;;
esac
