#!/usr/bin/env bash
# A private X session for the benchmarks: a virtual X server of our own,
# a window manager on it and a session message bus, as on a player's
# desktop. Run a command in
# one:
#   bench/xsession.sh COMMAND [ARGUMENTS...]
# or source it and use its functions:
#   . bench/xsession.sh
#   start_x_session      # sets DISPLAY, DBUS_SESSION_BUS_ADDRESS, xvfb_pid, wm_pid
#                        # and bus_pid, or exits non-zero
#   ...
#   stop_x_session
# XVFB_DISPLAY=:N names the display; by default the server picks a free one.
# A display that is already taken is an error, never measured: the figures
# would be someone else's server's.
# Needs xvfb, openbox, x11-utils and dbus (apt-get install xvfb openbox
# x11-utils dbus).

x_session_work=
xvfb_pid=
wm_pid=
bus_pid=

x_session_fail()
{
    echo "xsession: $*" >&2
    local log
    for log in xvfb wm bus; do
        [ -n "$x_session_work" ] && [ -s "$x_session_work/$log.log" ] \
            && sed "s/^/  $log: /" "$x_session_work/$log.log" >&2
    done
    stop_x_session
    exit 1
}

# Waits up to ten seconds, while the process runs, for what it writes to
# the file as it gets ready.
x_session_await()
{
    local file=$1 pid=$2 _
    for _ in $(seq 100); do
        [ -s "$file" ] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$file" ]
}

start_x_session()
{
    local tool
    for tool in Xvfb openbox xprop xdpyinfo dbus-daemon; do
        command -v "$tool" >/dev/null \
            || x_session_fail "$tool is missing (apt-get install xvfb openbox x11-utils dbus)"
    done
    x_session_work=$(mktemp -d)
    # A desktop session has a runtime folder of the user's own, which Qt
    # looks for.
    mkdir -m 0700 "$x_session_work/run"
    export XDG_RUNTIME_DIR=$x_session_work/run
    # A desktop session has a message bus. Without one, each Qt program
    # starts a bus of its own through dbus-launch when it first looks for
    # it, and waits for it: tens of milliseconds that no player's start
    # has.
    dbus-daemon --session --nofork --print-address=3 3>"$x_session_work/bus" \
        >"$x_session_work/bus.log" 2>&1 &
    bus_pid=$!
    x_session_await "$x_session_work/bus" "$bus_pid" \
        || x_session_fail "the session's message bus did not start"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$x_session_work/bus")
    local display
    if [ -n "${XVFB_DISPLAY:-}" ]; then
        display=$XVFB_DISPLAY
        local number=${display#:}
        if [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; then
            x_session_fail "display $display is taken; name a free one in XVFB_DISPLAY"
        fi
        Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$x_session_work/xvfb.log" 2>&1 &
        xvfb_pid=$!
    else
        exec {x_session_fd}>"$x_session_work/display"
        Xvfb -displayfd "$x_session_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset \
            >"$x_session_work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        exec {x_session_fd}>&-
        x_session_await "$x_session_work/display" "$xvfb_pid" || x_session_fail "Xvfb did not start"
        display=:$(tr -d '\n' <"$x_session_work/display")
    fi
    local answered=false _
    for _ in $(seq 100); do
        kill -0 "$xvfb_pid" 2>/dev/null || x_session_fail "Xvfb on $display ended at start"
        if DISPLAY=$display xdpyinfo >/dev/null 2>&1; then
            answered=true
            break
        fi
        sleep 0.1
    done
    $answered || x_session_fail "Xvfb on $display does not answer"
    # The server that answers must be the one started here. A server that
    # picks its own display writes the number to us only once it holds it
    # (and then writes no lock file); on a named display, the lock file
    # names the process that holds it.
    if [ -n "${XVFB_DISPLAY:-}" ]; then
        local owner
        owner=$(tr -d ' \n' <"/tmp/.X${display#:}-lock" 2>/dev/null || true)
        [ "$owner" = "$xvfb_pid" ] \
            || x_session_fail "display $display belongs to process ${owner:-unknown}, not to ours"
    fi
    export DISPLAY=$display

    openbox --sm-disable >"$x_session_work/wm.log" 2>&1 &
    wm_pid=$!
    local running=false
    for _ in $(seq 100); do
        kill -0 "$wm_pid" 2>/dev/null || x_session_fail "openbox ended at start"
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            running=true
            break
        fi
        sleep 0.1
    done
    $running || x_session_fail "openbox did not take over the display"
}

# The name the running window manager gives itself.
x_session_wm_name()
{
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')
    xprop -id "$check" _NET_WM_NAME | sed -n 's/.*= "\(.*\)"/\1/p'
}

stop_x_session()
{
    local pid
    for pid in $wm_pid $xvfb_pid $bus_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    wm_pid=
    xvfb_pid=
    bus_pid=
    [ -n "$x_session_work" ] && rm -rf "$x_session_work"
    x_session_work=
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    [ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }
    trap stop_x_session EXIT
    start_x_session
    echo "xsession: display $DISPLAY, window manager $(x_session_wm_name)" >&2
    "$@"
fi
