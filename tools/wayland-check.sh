#!/usr/bin/env bash
# The real game on a real Wayland compositor, used with a mouse: a Weston
# nested in Xvfb (no XWayland, so the game talks Wayland and, as Weston
# draws no title bars, draws its own), the title bar of the birth
# certificate and of the main window double-clicked where other title bars
# have their maximise button, and the game seen running afterwards with the
# window at its size. The suite's tst_wayland asks every window to fill the
# screen without a mouse; this script is the by-hand counterpart, not part
# of the suite.
#   tools/wayland-check.sh [GAME-BINARY] [ROUNDS]
# Needs xvfb, weston, xdotool and imagemagick. XVFB_DISPLAY=:N picks the
# X display; by default Xvfb chooses a free one.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/xvfb.sh
game=$(realpath "${1:-build/src/desktop/zechbold}")
rounds=${2:-1}
for tool in Xvfb weston xdotool import convert; do
    command -v $tool >/dev/null || { echo "wayland-check: $tool is missing (apt-get install xvfb weston xdotool imagemagick)" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work"
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A black desktop without a panel, so that the windows are all there is to see.
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff000000
INI
XDG_RUNTIME_DIR=$work weston --backend=x11-backend.so --width=1024 --height=768 \
    --socket=wayland-check --config="$work/weston.ini" >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -S "$work/wayland-check" ] && break; sleep 0.1; done
[ -S "$work/wayland-check" ] || { echo "wayland-check: weston did not start" >&2; cat "$work/weston.log" >&2; exit 1; }

# The windows' outline on Weston's screen, as "width height left top"; the
# pointer is parked in the top left corner, which is masked.
outline() {
    xdotool mousemove 0 0
    sleep 0.5
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop 1024x768+0+0 +repage -fill black -draw 'rectangle 0,0 40,40' \
        -fuzz 2% -trim -format '%w %h %X %Y' info:- | tr -d +
}

# play WINDOW: starts the game on the data folder prepared for it, waits for
# its one window, double-clicks its title bar, and checks.
play() {
    local what=$1 game_pid before after
    env -u DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" \
        WAYLAND_DISPLAY=wayland-check LC_ALL=C.UTF-8 "$game" >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=($game_pid)
    before=""
    for _ in $(seq 60); do
        sleep 1
        before=$(outline)
        # A window drawn whole: wider than the masked corner.
        [ "${before%% *}" -gt 100 ] 2>/dev/null && break
    done
    sleep 2
    before=$(outline)
    read -r width height left top <<<"$before"
    # The title bar, left of its close button, where others have maximise.
    xdotool mousemove $((left + width - 40)) $((top + 12)) sleep 0.3 click --repeat 2 1
    sleep 3
    if ! kill -0 "$game_pid" 2>/dev/null; then
        echo "wayland-check: $what: the game ended after the double click" >&2
        cat "$work/game.log" >&2
        return 1
    fi
    after=$(outline)
    if [ "$(cut -d' ' -f1-2 <<<"$after")" != "$width $height" ]; then
        echo "wayland-check: $what: ${width}x${height} before the double click, $(cut -d' ' -f1-2 <<<"$after" | tr ' ' x) after" >&2
        return 1
    fi
    echo "wayland-check: $what: still running at ${width}x${height} (at $left,$top before, $(cut -d' ' -f3-4 <<<"$after" | tr ' ' ,) after)"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
}

for round in $(seq "$rounds"); do
    rm -rf "$work/data"
    mkdir -p "$work/data/zechbold"
    play "round $round, birth certificate"
    printf '"00"\r\n"10"\r\n"00"\r\n1\r\n50\r\n50\r\n' >"$work/data/zechbold/stat.sav"
    printf '"Egon"\r\n' >"$work/data/zechbold/drobelk.sav"
    play "round $round, main window"
done
echo "wayland-check: passed"
