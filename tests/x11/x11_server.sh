#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One private desktop of the X11 tests: a virtual X server (Xvfb, 1280x1024) with one real window
# manager, set up as the desktop that ships it runs it, and with openbox a headless Wayland
# compositor (weston) beside it for the platform choice.
#   x11_server.sh start DIR WM   starts them; writes DIR/display, DIR/wm, DIR/environment (what the
#                                test must add to its own environment, one VARIABLE=VALUE a line) and
#                                DIR/runtime (the session's runtime directory, Wayland's socket in it);
#                                the window manager's output goes to DIR/wm.log, its process to DIR/wm.pid
#   x11_server.sh stop DIR       stops every process that start left in DIR/pids
# WM is one of: openbox, mutter (as GNOME runs it), kwin (bare), plasma (KWin with Plasma's panel),
# xfwm4, icewm; two-monitors (openbox on one screen of two RandR monitors); or a Wayland session, mutter-wayland or kwin-wayland: the compositor headless, its
# XWayland as DIR/display, its socket tamrel-wayland in DIR/runtime (no Xvfb then). A window manager that is not installed or does not come up is no failure of the
# program: start then writes the reason to DIR/skip, says "x11_server: SKIPPED", and exits with 0;
# the tests of that desktop skip with the same reason.
set -uo pipefail
cmd=${1:?start or stop}; dir=${2:?directory}; wm=${3:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/xvfb.sh"

# ready SECONDS PID COMMAND...: COMMAND tried until it succeeds, for at most SECONDS seconds by the
# clock, grown by the machine's load (tools/patience.sh; a count of tries lasts longer and longer as
# the machine gets busier), and no longer than PID lives (the process that was to bring it about;
# empty for none).
ready() {
    local seconds=$1 start=$SECONDS pid=$2
    shift 2
    until "$@"; do
        if ! within "$start" "$seconds" || { [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; }; then
            "$@"
            return
        fi
        sleep 0.05
    done
}
answers() { xprop -root >/dev/null 2>&1; }
wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
bus_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        "string:$1" 2>/dev/null | grep -q true
}

# The processes of DIR/pids that are still the ones start wrote there: those that began no later
# than the file was last written. A number whose process has ended is soon given to another
# process (a busy machine goes through them in minutes), and a list left by a run that was broken
# off must not end whatever has its numbers now: another desktop's X server, anything of the user's.
ours() {
    local written boot ticks pid began
    written=$(stat -c %Y "$dir/pids") boot=$(awk '$1 == "btime" { print $2 }' /proc/stat) ticks=$(getconf CLK_TCK)
    while read -r pid; do
        began=$(awk -v boot="$boot" -v ticks="$ticks" '{ sub(/^.*\) /, ""); print int(boot + $20 / ticks) }' \
            "/proc/$pid/stat" 2>/dev/null) || continue
        [ -n "$began" ] && [ "$began" -le "$written" ] && echo "$pid"
    done <"$dir/pids"
}

# Workers that the desktop's programs start on their own and that are in no list, left when those
# end (plasmashell's kioslave5 and plasma_waitforname, a program's accessibility bus): the processes
# that name the session's runtime directory on their command line, and those left to init that run
# in that session (its runtime directory in their environment). Read by the shell itself: a process
# for each of the machine's processes would take seconds.
workers() {
    local proc pid stat words
    local -a parts fields
    for proc in /proc/[0-9]*; do
        pid=${proc#/proc/}
        [ "$pid" = $$ ] && continue
        mapfile -d '' parts 2>/dev/null <"$proc/cmdline" || continue
        words=" ${parts[*]} "
        if [[ $words == *"$dir/runtime/"* ]]; then
            echo "$pid"
            continue
        fi
        read -r stat 2>/dev/null <"$proc/stat" || continue
        read -r -a fields <<<"${stat##*) }"
        [ "${fields[1]}" = 1 ] || continue
        mapfile -d '' parts 2>/dev/null <"$proc/environ" || continue
        for words in "${parts[@]}"; do
            [ "$words" = "XDG_RUNTIME_DIR=$dir/runtime" ] && echo "$pid" && break
        done
    done
}

# end PIDS...: ended, by force when they do not end at once.
end() {
    [ $# -gt 0 ] || return 0
    for pid; do kill "$pid" 2>/dev/null; done
    sleep 0.3
    for pid; do kill -9 "$pid" 2>/dev/null; done
}

stop() {
    [ -f "$dir/pids" ] || return 0
    # The listed ones first: what they leave behind is left to init by then.
    end $(ours)
    end $(workers)
    rm -f "$dir/pids"
}

if [ "$cmd" = stop ]; then
    stop
    exit 0
fi

skip() {
    echo "$*" >"$dir/skip"
    echo "x11_server: SKIPPED $wm: $*"
    stop
    exit 0
}

stop
rm -rf "$dir" && mkdir -p "$dir/runtime" "$dir/config" && chmod 700 "$dir/runtime"
: >"$dir/environment"
for tool in Xvfb xprop xdotool xterm dbus-launch; do
    command -v "$tool" >/dev/null || { echo "x11_server: $tool is missing (tools/deps.sh installs it)" >&2; exit 1; }
done

# What the window manager and the test share: the display, a session bus, a private configuration
# (so no setting of the machine's user leaks in) and the desktop's name, which Qt reads too.
setenv() {
    export "$1=$2"
    echo "$1=$2" >>"$dir/environment"
}

wayland_session() {
    # A compositor of a Wayland session, headless, with XWayland for X programs: the display it
    # starts XWayland on is in its log.
    setenv XDG_RUNTIME_DIR "$dir/runtime"
    setenv XDG_CONFIG_HOME "$dir/config"
    eval "$(dbus-launch --sh-syntax)"
    echo "$DBUS_SESSION_BUS_PID" >>"$dir/pids"
    setenv DBUS_SESSION_BUS_ADDRESS "$DBUS_SESSION_BUS_ADDRESS"
    setenv XDG_SESSION_TYPE wayland
    setenv XDG_CURRENT_DESKTOP "$1"
    shift
    command -v "$1" >/dev/null || skip "$1 is not installed (tools/deps.sh installs it)"
    command -v Xwayland >/dev/null || skip "Xwayland is not installed (tools/deps.sh installs it)"
    "$@" >"$dir/wm.log" 2>&1 &
    echo $! >>"$dir/pids"
    echo $! >"$dir/wm.pid"
    local x="" auth
    xwayland_answers() {
        x=""
        [ -S "$dir/runtime/tamrel-wayland" ] && x=$(sed -n 's/.*[Uu]sing public X11 display \(:[0-9]*\).*/\1/p; s/.*[Xx]wayland.*display \(:[0-9]*\).*/\1/p' "$dir/wm.log" | head -n1)
        # mutter's XWayland admits the clients that bring the key it wrote for them.
        auth=$(ls "$dir"/runtime/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
        [ -n "$auth" ] && export XAUTHORITY=$auth
        [ -n "$x" ] && DISPLAY=$x xprop -root >/dev/null 2>&1
    }
    ready 60 "$(tail -n1 "$dir/pids")" xwayland_answers || x=""
    [ -n "$x" ] || skip "$1 did not start with XWayland: $(tail -n 3 "$dir/wm.log" | tr '\n' ' ')"
    [ -n "${XAUTHORITY:-}" ] && echo "XAUTHORITY=$XAUTHORITY" >>"$dir/environment"
    echo "$x" >"$dir/display"
    echo "$wm" >"$dir/wm"
    echo "x11_server: Wayland socket tamrel-wayland with $wm, XWayland on $x"
    exit 0
}
case "$wm" in
mutter-wayland)
    wayland_session GNOME mutter --wayland --headless --virtual-monitor 1280x1024 --wayland-display tamrel-wayland ;;
kwin-wayland)
    wayland_session KDE kwin_wayland --virtual --xwayland --socket tamrel-wayland --width 1280 --height 1024 ;;
esac

# two-monitors: openbox on one X screen that RandR divides into two monitors, a laptop's 1920 x 1080
# and a projector's 1280 x 1024 to its right (Xvfb's one output, the monitors set on it).
size=1280x1024
[ "$wm" = two-monitors ] && size=3200x1080
start_xvfb "$dir" "$size" || exit 1
echo "$xvfb_pid" >>"$dir/pids"
# Taking clients once it answers a request.
ready 30 "$xvfb_pid" answers || { echo "x11_server: Xvfb on $DISPLAY takes no clients" >&2; cat "$dir/xvfb.log" >&2; stop; exit 1; }
if [ "$wm" = two-monitors ]; then
    command -v xrandr >/dev/null || { echo "x11_server: xrandr is missing (tools/deps.sh installs it)" >&2; stop; exit 1; }
    xrandr --setmonitor laptop 1920/508x1080/286+0+0 screen >/dev/null &&
        xrandr --setmonitor projector 1280/338x1024/270+1920+0 none >/dev/null &&
        [ "$(xrandr --listmonitors | sed -n 's/^Monitors: //p')" = 2 ] ||
        skip "Xvfb takes no RandR monitors: $(xrandr --listmonitors 2>&1 | tr '\n' ' ')"
fi
setenv XDG_RUNTIME_DIR "$dir/runtime"
setenv XDG_CONFIG_HOME "$dir/config"
setenv XDG_CACHE_HOME "$dir/cache"
setenv XDG_DATA_HOME "$dir/data"
eval "$(dbus-launch --sh-syntax)"
echo "$DBUS_SESSION_BUS_PID" >>"$dir/pids"
setenv DBUS_SESSION_BUS_ADDRESS "$DBUS_SESSION_BUS_ADDRESS"

wm_command=()
case "$wm" in
openbox | two-monitors)
    setenv XDG_CURRENT_DESKTOP openbox
    wm_command=(openbox --sm-disable)
    ;;
mutter)
    # As GNOME runs it: modal dialogs attached to their parent (GNOME Shell's setting; mutter alone
    # leaves it off), and Qt in GNOME's look through its GTK theme.
    setenv XDG_CURRENT_DESKTOP GNOME
    setenv XDG_SESSION_DESKTOP gnome
    command -v gsettings >/dev/null && gsettings set org.gnome.mutter attach-modal-dialogs true 2>"$dir/gsettings.log"
    [ "$(gsettings get org.gnome.mutter attach-modal-dialogs 2>/dev/null)" = true ] ||
        skip "GNOME's setting attach-modal-dialogs cannot be set ($(cat "$dir/gsettings.log" 2>/dev/null))"
    wm_command=(mutter --x11 --replace --sm-disable)
    ;;
kwin | plasma)
    setenv XDG_CURRENT_DESKTOP KDE
    setenv KDE_FULL_SESSION true
    setenv KDE_SESSION_VERSION 5
    # KWin's shortcuts (Alt+Tab among them) are global shortcuts: they work once the session's
    # shortcut service runs, which a Plasma session starts first.
    if command -v kglobalaccel5 >/dev/null; then
        kglobalaccel5 >"$dir/kglobalaccel.log" 2>&1 &
        echo $! >>"$dir/pids"
        ready 30 $! bus_name org.kde.kglobalaccel
    fi
    wm_command=(kwin_x11 --replace)
    ;;
xfwm4)
    setenv XDG_CURRENT_DESKTOP XFCE
    wm_command=(xfwm4 --replace --sm-client-disable)
    ;;
icewm)
    setenv XDG_CURRENT_DESKTOP ICEWM
    wm_command=(icewm)
    ;;
*)
    echo "x11_server: unknown window manager $wm" >&2
    stop
    exit 1
    ;;
esac
command -v "${wm_command[0]}" >/dev/null || skip "${wm_command[0]} is not installed (tools/deps.sh installs it)"
"${wm_command[@]}" >"$dir/wm.log" 2>&1 &
echo $! >>"$dir/pids"
echo $! >"$dir/wm.pid"

# The window manager is ready once it has announced itself on the root window, and settled once it
# has listed the windows it manages (the desktop's own, where it makes any).
ready 60 "$(tail -n1 "$dir/pids")" wm_announced ||
    skip "${wm_command[0]} did not start: $(tail -n 3 "$dir/wm.log" | tr '\n' ' ')"

# Field N (1 x, 2 y, 3 width, 4 height) of the first desktop's work area; empty until the window
# manager has set it. A panel shows by the room it takes from it.
work_area() {
    xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^[^=]*= *//p' | tr -d ' ' | cut -d, -f"$1"
}

if [ "$wm" = plasma ]; then
    command -v plasmashell >/dev/null || skip "plasmashell is not installed (tools/deps.sh installs it)"
    plasmashell --no-respawn >"$dir/plasmashell.log" 2>&1 &
    echo $! >>"$dir/pids"
    # Its panel is a dock along the bottom: up once the window manager's work area has shrunk by it
    # (a first start lays out the desktop, which takes a while).
    panel_up() {
        local height
        height=$(work_area 4)
        [ -n "$height" ] && [ "$height" -lt 1024 ]
    }
    ready 90 "$(tail -n1 "$dir/pids")" panel_up || skip "plasmashell showed no panel in its time: $(tail -n 3 "$dir/plasmashell.log" | tr '\n' ' ')"
fi

if [ "$wm" = xfwm4 ]; then
    command -v xfce4-panel >/dev/null || skip "xfce4-panel is not installed (tools/deps.sh installs it)"
    # As Xfce starts it: its default layout, a panel along the top that reserves a strut.
    xfce4-panel --disable-wm-check >"$dir/panel.log" 2>&1 &
    echo $! >>"$dir/pids"
    panel_up() {
        local top
        top=$(work_area 2)
        [ -n "$top" ] && [ "$top" -gt 0 ]
    }
    ready 60 "$(tail -n1 "$dir/pids")" panel_up || skip "xfce4-panel showed no panel in its time: $(tail -n 3 "$dir/panel.log" | tr '\n' ' ')"
fi

if [ "$wm" = kwin ] || [ "$wm" = plasma ]; then
    # KWin gives its shortcuts to the shortcut service a little after it has come up, and loads its
    # window switcher at the first use, too late for that first Alt+Tab: waited for, and used once
    # here, as on any desktop a teacher has worked at for a minute.
    switcher_shortcut() {
        dbus-send --session --print-reply --dest=org.kde.kglobalaccel /component/kwin \
            org.kde.kglobalaccel.Component.shortcutNames 2>/dev/null | grep -q '"Walk Through Windows"'
    }
    ready 30 "" switcher_shortcut
    xdotool key --clearmodifiers alt+Tab
    sleep 1
fi

if [ "$wm" = openbox ]; then
    command -v weston >/dev/null || { echo "x11_server: weston is missing (tools/deps.sh installs it)" >&2; stop; exit 1; }
    weston --backend=headless-backend.so --socket=tamrel-wayland --idle-time=0 >"$dir/weston.log" 2>&1 &
    echo $! >>"$dir/pids"
    ready 30 "$(tail -n1 "$dir/pids")" test -S "$dir/runtime/tamrel-wayland" || { echo "x11_server: weston did not start" >&2; stop; exit 1; }
fi

echo "$DISPLAY" >"$dir/display"
echo "$wm" >"$dir/wm"
echo "x11_server: X display $DISPLAY with $wm ($(xprop -id "$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')" _NET_WM_NAME | cut -d= -f2-))"
