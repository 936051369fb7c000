#!/usr/bin/env bash
# Idle cost of the shown game beside the bare Qt window, at scale 1 and 2,
# on a private X server with a window manager: CPU time of all threads
# (from the scheduler's own accounting), wake-ups (voluntary and
# involuntary context switches of all threads) and the X server's CPU time
# while each runs. Each round measures the game and the bare window one
# after the other, the game first in odd rounds, after a first start of the
# game at that scale that is not measured. Prints each round, the means and
# their ratio, and the lowest and highest ratio of a single round: how far
# the ratio moves between rounds tells how much one figure can be trusted.
#   bench/idle.sh [build-dir] [seconds] [rounds] [scales]
#                                           defaults: build 60 2 "1 2"
# The build directory holds src/desktop/zechbold and bench/bench_bare (a Qt
# Widgets window of the game's client size whose one 1 s timer sets a small
# label). XVFB_DISPLAY=:N names the display, else the server picks a free
# one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
seconds=${2:-60}
rounds=${3:-2}
scales=${4:-1 2}
game=$build/src/desktop/zechbold
bare=$build/bench/bench_bare
for program in "$game" "$bare"; do
    [ -x "$program" ] || { echo "idle: $program is missing; build $build first" >&2; exit 1; }
done

. "$here/xsession.sh"
data=$(mktemp -d)
running=
cleanup()
{
    [ -n "$running" ] && kill "$running" 2>/dev/null && wait "$running" 2>/dev/null
    stop_x_session
    rm -rf "$data"
}
trap cleanup EXIT
start_x_session
manager=$(x_session_wm_name)

# A pet saved in a folder of its own, so the main window shows at once.
mkdir -p "$data/zechbold" "$data/run"
chmod 700 "$data/run"
printf '"00"\r\n"5"\r\n"42"\r\n2.25\r\n50\r\n55\r\n' >"$data/zechbold/stat.sav"
printf '"Rex"\r\n' >"$data/zechbold/drobelk.sav"

# One line per thread of a process: id, nanoseconds on a CPU, context
# switches, name.
threads()
{
    local task
    for task in /proc/"$1"/task/*; do
        [ -r "$task/schedstat" ] || continue
        printf '%s %s %s %s\n' "${task##*/}" "$(cut -d' ' -f1 "$task/schedstat")" \
            "$(awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}' "$task/status")" \
            "$(cat "$task/comm")"
    done
}

# Waits until a window with this title is mapped.
await_window()
{
    local _
    for _ in $(seq 300); do
        xwininfo -root -tree 2>/dev/null | grep -q "\"$1\"" && return 0
        sleep 0.1
    done
    echo "idle: no window \"$1\" appeared" >&2
    exit 1
}

# launch SCALE PROGRAM: starts it in the background as $running, with the
# pet's folder for its home, on the session's message bus as on a desktop.
launch()
{
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        HOME="$data" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$data/run" LC_ALL=C.UTF-8 \
        QT_SCALE_FACTOR="$1" "$2" >/dev/null 2>&1 &
    running=$!
}

# measure NAME TITLE SCALE PROGRAM: writes "cpu% wakeups/s x-cpu% per-thread"
# to $data/figures
measure()
{
    local name=$1 title=$2 scale=$3 program=$4
    launch "$scale" "$program"
    await_window "$title"
    sleep 5 # the start-up's work settles
    kill -0 "$running" 2>/dev/null || { echo "idle: $name ended early" >&2; exit 1; }
    threads "$running" >"$data/before"
    threads "$xvfb_pid" >"$data/x-before"
    sleep "$seconds"
    threads "$running" >"$data/after"
    threads "$xvfb_pid" >"$data/x-after"
    kill "$running"
    wait "$running" 2>/dev/null || true
    running=
    awk -v sec="$seconds" '
        FILENAME == ARGV[1] { run0[$1] = $2; sw0[$1] = $3; next }
        FILENAME == ARGV[2] {
            name = $4; for (i = 5; i <= NF; ++i) name = name " " $i
            run += $2 - run0[$1]; d = $3 - sw0[$1]; sw += d
            if (d > 0) per = per sprintf("%s%s %.2f", per == "" ? "" : ", ", name, d / sec)
            seen[$1] = 1; next
        }
        FILENAME == ARGV[3] { xrun0[$1] = $2; next }
        { xrun += $2 - xrun0[$1] }
        END {
            for (t in run0) if (!(t in seen)) gone++
            printf "%.4f %.3f %.4f %s%s\n", 100 * run / 1e9 / sec, sw / sec,
                   100 * xrun / 1e9 / sec, (per == "" ? "-" : per),
                   (gone ? sprintf(" (%d threads ended meanwhile)", gone) : "")
        }' "$data/before" "$data/after" "$data/x-before" "$data/x-after" >"$data/figures"
}

# A first start at a scale renders the pictures and keeps them on disk,
# with Qt's thread pool helping; a player's later starts read them back.
# That start is not measured: its pool threads would end in the middle of
# the measurement.
warm()
{
    launch "$1" "$game"
    await_window "Zechbold V1.01"
    sleep 5 # the pictures that are not shown yet are rendered too
    kill "$running"
    wait "$running" 2>/dev/null || true
    running=
}

echo "idle over ${seconds} s, ${rounds} rounds per scale, alternating; display $DISPLAY," \
    "window manager $manager"
echo "  game: $game"
echo "  bare: $bare (505 x 476, one QLabel set by a 1 s QTimer)"
for scale in $scales; do
    echo "scale $scale:"
    warm "$scale"
    sums="0 0 0 0 0 0"
    # Each round's own ratios, game over bare, for the spread between rounds.
    spread=
    for round in $(seq "$rounds"); do
        order="game bare"
        [ $((round % 2)) -eq 0 ] && order="bare game"
        for name in $order; do
            if [ "$name" = game ]; then
                measure game "Zechbold V1.01" "$scale" "$game"
            else
                measure bare bench_bare "$scale" "$bare"
            fi
            read -r cpu wakeups xcpu perthread <"$data/figures"
            printf '  round %d %s: CPU %.3f %% of a core, %.2f wake-ups/s, X server %.3f %%; by thread: %s\n' \
                "$round" "$name" "$cpu" "$wakeups" "$xcpu" "$perthread"
            if [ "$name" = game ]; then
                game_cpu=$cpu game_wakeups=$wakeups
                sums=$(awk -v s="$sums" -v a="$cpu" -v b="$wakeups" -v c="$xcpu" \
                    'BEGIN { split(s, v, " "); print v[1]+a, v[2]+b, v[3]+c, v[4], v[5], v[6] }')
            else
                bare_cpu=$cpu bare_wakeups=$wakeups
                sums=$(awk -v s="$sums" -v a="$cpu" -v b="$wakeups" -v c="$xcpu" \
                    'BEGIN { split(s, v, " "); print v[1], v[2], v[3], v[4]+a, v[5]+b, v[6]+c }')
            fi
        done
        spread="$spread $(awk -v gc="$game_cpu" -v gw="$game_wakeups" -v bc="$bare_cpu" \
            -v bw="$bare_wakeups" 'BEGIN { printf "%.4f,%.4f", (bc > 0 ? gc / bc : 0), (bw > 0 ? gw / bw : 0) }')"
    done
    awk -v s="$sums" -v n="$rounds" 'BEGIN {
        split(s, v, " ")
        for (i = 1; i <= 6; ++i) v[i] /= n
        printf "  mean: game CPU %.3f %%, %.2f wake-ups/s, X server %.3f %%;", v[1], v[2], v[3]
        printf " bare CPU %.3f %%, %.2f wake-ups/s, X server %.3f %%\n", v[4], v[5], v[6]
        printf "  ratio game/bare: CPU %.2f (goal <= 1.4), wake-ups %.2f (goal <= 1.2), X server %.2f\n",
               (v[4] > 0 ? v[1] / v[4] : 0), (v[5] > 0 ? v[2] / v[5] : 0), (v[6] > 0 ? v[3] / v[6] : 0)
    }'
    # The figures are tenths of a millisecond a second: a round's ratio
    # moves by a tenth or more from one round to the next.
    # With many rounds, their median ratio is the figure that one slow
    # round (another program waking, the host busy) moves least.
    awk -v s="$spread" 'BEGIN {
        n = split(s, r, " ")
        for (i = 1; i <= n; ++i) {
            split(r[i], p, ",")
            c[i] = p[1]; w[i] = p[2]
            if (i == 1 || p[1] < cmin) cmin = p[1]; if (i == 1 || p[1] > cmax) cmax = p[1]
            if (i == 1 || p[2] < wmin) wmin = p[2]; if (i == 1 || p[2] > wmax) wmax = p[2]
        }
        printf "  ratio per round, lowest to highest: CPU %.2f to %.2f, wake-ups %.2f to %.2f\n",
               cmin, cmax, wmin, wmax
        if (n >= 3)
            printf "  median ratio of the rounds: CPU %.2f, wake-ups %.2f\n", median(c, n), median(w, n)
    }
    function median(v, n,    i, j, t) {
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }'
done
