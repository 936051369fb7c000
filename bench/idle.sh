#!/usr/bin/env bash
# Idle cost of the shown game under Xvfb: CPU share and wake-ups (voluntary
# context switches of all its threads) over a measuring window.
#   bench/idle.sh [build-dir] [seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
display=:$((90 + RANDOM % 9))
data=$(mktemp -d)
mkdir -p "$data/zechbold"
printf '"00"\r\n"5"\r\n"42"\r\n2.25\r\n50\r\n55\r\n' >"$data/zechbold/stat.sav"
printf '"Rex"\r\n' >"$data/zechbold/drobelk.sav"
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null; rm -rf "$data"' EXIT
sleep 1
DISPLAY=$display XDG_DATA_HOME=$data "$build/src/desktop/zechbold" >/dev/null 2>&1 &
game=$!
sleep 5

ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
switches() { cat /proc/"$game"/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(switches)
sleep "$seconds"
t1=$(ticks); s1=$(switches)
awk -v t=$((t1 - t0)) -v s=$((s1 - s0)) -v hz="$hz" -v sec="$seconds" 'BEGIN {
    printf "idle over %d s: CPU %.3f %% of a core (goal <= 0.3 %%), %.2f wake-ups/s (goal <= 10)\n",
           sec, 100 * t / hz / sec, s / sec }'
