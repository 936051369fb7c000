#!/usr/bin/env bash
# What a blind player hears: the real game under the real screen reader,
# Orca, on a German desktop, played with the keys alone. Orca speaks
# through Speech Dispatcher and eSpeak NG into a null sound device; the
# check reads what it said from its debug log and fails when a step of the
# game is not spoken as a player needs it. Writes what Orca said at each
# step to OUTPUT-DIR/speech.txt, with Orca's log beside it.
#
#   tools/a11y/orca-check.sh GAME-BINARY OUTPUT-DIR [--sleep]
#
# --sleep also waits the five minutes until the pet falls asleep and wakes
# up. Needs xvfb, openbox, xdotool, dbus, at-spi2-core, python3-pyatspi,
# orca, speech-dispatcher, speech-dispatcher-espeak-ng and locales (for
# /usr/bin/python3 and localedef). XVFB_DISPLAY=:N picks the display; by
# default Xvfb chooses a free one. Everything runs in a D-Bus session and a
# home of its own, and every process it starts is ended. Exit code 0 when
# every check passes, 2 when a tool is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/xvfb.sh"
usage="usage: $0 GAME-BINARY OUTPUT-DIR [--sleep]"
game=$(realpath "${1:?$usage}")
out=$(realpath -m "${2:?$usage}")
shift 2

for tool in Xvfb openbox xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher \
    speech-dispatcher localedef; do
    command -v "$tool" >/dev/null || { echo "orca check: $tool is missing" >&2; exit 2; }
done
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] \
    || { echo "orca check: speech-dispatcher-espeak-ng is missing" >&2; exit 2; }
[ -f /usr/share/i18n/locales/de_DE ] \
    || { echo "orca check: the German locale's source is missing (locales)" >&2; exit 2; }
for module in orca pyatspi; do
    /usr/bin/python3 -c "import importlib.util as u, sys; sys.exit(not u.find_spec('$module'))" \
        || { echo "orca check: the Python module $module is missing" >&2; exit 2; }
done

# Everything below runs inside a D-Bus session of its own, so that neither
# the bus nor the screen reader of a desktop session is touched.
if [ -z "${ZECHBOLD_ORCA_SESSION:-}" ]; then
    # Every process of this run carries the mark in its environment, so
    # that the end of the run finds whatever a daemon left behind.
    exec env ZECHBOLD_ORCA_SESSION="$$-$RANDOM$RANDOM" dbus-run-session -- "$0" "$game" "$out" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # What those started on their own (the speech modules, the AT-SPI
    # registry): any process but this one that carries this run's mark.
    local left=() environ
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" = "$$" ] && continue
        if { tr '\0' '\n' <"$environ"; } 2>/dev/null \
            | grep -qx "ZECHBOLD_ORCA_SESSION=$ZECHBOLD_ORCA_SESSION"; then
            # The session itself, and its bus, end as this script returns.
            local command
            command=$(cat "/proc/$pid/comm" "/proc/$pid/cmdline" 2>/dev/null | tr '\0' ' ') || true
            case "$command" in
            dbus-run-sessio* | dbus-daemon*--session*) ;;
            *) left+=("$pid") ;;
            esac
        fi
    done
    [ ${#left[@]} -gt 0 ] && kill "${left[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$out"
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

# A home of its own: no saves, settings or caches of anybody else's, and a
# sound device that swallows everything.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_CACHE_HOME" \
    "$XDG_RUNTIME_DIR" "$work/speechd"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
export GSETTINGS_BACKEND=memory

# A German desktop. The locale is built into the output folder, once, so
# that the system's own locales are neither needed nor touched.
locale=$out/locale
if [ ! -f "$locale/de_DE.UTF-8/LC_CTYPE" ]; then
    rm -rf "$locale"
    mkdir -p "$locale"
    localedef -i de_DE -f UTF-8 "$locale/de_DE.UTF-8" >"$work/localedef.log" 2>&1 || true
    [ -f "$locale/de_DE.UTF-8/LC_CTYPE" ] || {
        echo "orca check: localedef could not build de_DE.UTF-8" >&2
        cat "$work/localedef.log" >&2
        exit 1
    }
fi
german=(LOCPATH="$locale" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LANGUAGE=de)

# Speech Dispatcher of its own, in the foreground: its default output,
# PulseAudio, has no server here and makes Orca hang after its second
# utterance; ALSA's null device takes the sound at once.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
LogLevel 2
LogDir "$work/speechd"
AudioOutputMethod "alsa"
DefaultModule espeak-ng
DefaultLanguage "de"
AddModule "espeak-ng" "sd_espeak-ng" "/etc/speech-dispatcher/modules/espeak-ng.conf"
EOF
env "${german[@]}" speech-dispatcher --run-single --timeout 0 \
    --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" >"$work/speechd/out.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] || {
    echo "orca check: Speech Dispatcher did not start" >&2
    cat "$work/speechd/"* >&2
    exit 1
}

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
fi
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

env "${german[@]}" /usr/bin/python3 "$here/listen.py" "$game" "$out" "$work" "$@"
