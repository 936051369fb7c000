#!/usr/bin/env bash
# The game as a blind or keyboard-only player gets it: the real binary on a
# virtual X server with a window manager and the AT-SPI accessibility bus,
# all in a D-Bus session of their own, played with the keys alone (xdotool)
# and read through AT-SPI (pyatspi) as a screen reader reads it. Writes the
# accessibility tree of each state to OUTPUT-DIR and fails when a shown
# element has no name, the keyboard focus is lost, or a change is not told.
#
#   tools/a11y/check.sh GAME-BINARY OUTPUT-DIR [--sleep]
#
# --sleep also waits the five minutes until the pet falls asleep. Needs
# xvfb, openbox, xdotool, dbus, at-spi2-core and python3-pyatspi (for
# /usr/bin/python3). XVFB_DISPLAY=:N picks the display; by default Xvfb
# chooses a free one. Exit code 0 when every check passes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/xvfb.sh"
game=$(realpath "${1:?usage: $0 GAME-BINARY OUTPUT-DIR [--sleep]}")
out=$(realpath -m "${2:?usage: $0 GAME-BINARY OUTPUT-DIR [--sleep]}")
shift 2

for tool in Xvfb openbox xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "a11y check: $tool is missing" >&2; exit 2; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null \
    || { echo "a11y check: pyatspi is missing (python3-pyatspi)" >&2; exit 2; }

# Everything below runs inside a D-Bus session of its own, so that neither
# the bus nor the screen reader's registry of a desktop session is touched.
if [ -z "${ZECHBOLD_A11Y_SESSION:-}" ]; then
    exec env ZECHBOLD_A11Y_SESSION=1 dbus-run-session -- "$0" "$game" "$out" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work"
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox --config-file /dev/null >"$work/openbox.log" 2>&1 &
pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done

# A home of its own: no saves, settings or caches of anybody else's.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# In a sanitizer build, leaks are traced through every frame, so that the
# suppressions can tell Qt's own apart (tools/ci/lsan.supp).
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
fi
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

/usr/bin/python3 "$here/play.py" "$game" "$out" "$@"
