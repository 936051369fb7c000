#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture at the top of the README, from the
# real game under a virtual X server: a pet saved in a private data folder,
# so the main window shows, photographed without a window manager's frame.
#   tools/screenshot.sh [GAME-BINARY] [OUTPUT.png]
# Needs xvfb, xdotool and imagemagick (apt-get install xvfb xdotool imagemagick).
# XVFB_DISPLAY=:N picks the display number; by default Xvfb chooses a free one.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/xvfb.sh
game=$(realpath "${1:-build/src/desktop/zechbold}")
out=$(realpath -m "${2:-docs/screenshot.png}")
for tool in Xvfb xdotool import; do
    command -v $tool >/dev/null || { echo "screenshot: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done
[ -x "$game" ] || { echo "screenshot: no game at $game; build it first (./run.sh play)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1024x768
for _ in $(seq 100); do DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A pet of an hour and a bit, well looked after: stat.sav holds the age
# (hours, minutes, seconds) and the three levels, drobelk.sav the name.
mkdir -p "$work/data/zechbold"
printf '"01"\r\n"23"\r\n"45"\r\n1.5\r\n62\r\n71.5\r\n' >"$work/data/zechbold/stat.sav"
printf '"Egon"\r\n' >"$work/data/zechbold/drobelk.sav"

env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work" LC_ALL=C.UTF-8 DISPLAY="$display" "$game" \
    >"$work/game.log" 2>&1 &
pids+=($!)
window=$(DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --class zechbold | head -1)
# Let the artwork settle and the clock tick once.
sleep 3
DISPLAY=$display import -window "$window" "$out"
echo "screenshot: $out ($(identify -format '%wx%h' "$out"))"
