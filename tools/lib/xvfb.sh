# A virtual X server for the scripts in tools/. Source this file, then call
#   start_xvfb WORK-DIR [WIDTHxHEIGHT]
# It starts Xvfb with its log in WORK-DIR, adds its process to the caller's
# array `pids` and sets `display`. XVFB_DISPLAY=:N picks the display number;
# by default Xvfb chooses a free one.
start_xvfb() {
    local work=$1 screen=${2:-1280x1024}x24
    if [ -n "${XVFB_DISPLAY:-}" ]; then
        display=$XVFB_DISPLAY
        Xvfb "$display" -screen 0 "$screen" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        pids+=($!)
    else
        exec 3>"$work/display"
        Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        pids+=($!)
        exec 3>&-
        for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
        display=:$(cat "$work/display")
    fi
}
