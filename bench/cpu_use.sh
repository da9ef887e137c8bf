#!/bin/bash
# CPU use of the real game at its 60 frames a second under Xvfb, on
# desktops of 1024 x 768, 1920 x 1080 and 3840 x 2160 of 24 bits a pixel,
# and of the two larger sizes at 16 and 30 bits: the share of one
# core the game's process and the X server's take over a few seconds on the
# main menu with the pointer still, and in a race of each mode with a
# player holding the throttle and a turn; beside them the pictures a second
# that reach the game's window, as the X server's damage reports count them.
# The machine's load average is given before and after.  A desktop named
# more than once (each after a 1024 x 768 one, whose rows are its base) is
# summed up at the end by the median of its multiples: one run of a busy
# neighbour moves a single multiple by a quarter.
#   bench/cpu_use.sh [build dir] [seconds per measurement] [WxH[xDEPTH]...]
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
seconds=${2:-10}
shift 2 2>/dev/null
sizes=${*:-1024x768 1920x1080 3840x2160 1920x1080x16 3840x2160x16 1920x1080x30 3840x2160x30}
. "$here/../tests/e2e/lib.sh" "$build/tavuna" "$build/data" "$build/screenshots"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The window the picture is drawn in: the only child of the game's window.
picture_window() { xwininfo -children -id "$(xdotool search --name . | head -1)" | awk '/^ +0x/ { print $1; exit }'; }

# Prints a row: the game's, the X server's and both their shares of one
# core over the given seconds, both against the same row at 1024 x 768 x
# 24, and the pictures a second.
declare -A base
multiples=$(mktemp)
trap 'cleanup; rm -f "$multiples"' EXIT
measure() {
    local size=$1 what=$2 g0 x0 g1 x1 rate
    g0=$(ticks "$GAME_PID")
    x0=$(ticks "$XVFB_PID")
    rate=$("$build/bench/present_rate" "$(picture_window)" "$seconds")
    g1=$(ticks "$GAME_PID")
    x1=$(ticks "$XVFB_PID")
    local hz
    hz=$(getconf CLK_TCK)
    local both=$((g1 - g0 + x1 - x0))
    [ "$size" = 1024x768x24 ] && base[$what]=$both
    awk -v size="$size" -v what="$what" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v b="${base[$what]:-0}" \
        -v hz="$hz" -v s="$seconds" -v rate="$rate" -v multiples="$multiples" 'BEGIN {
        t = (g + x) / hz / s * 100
        ratio = b > 0 ? sprintf("%.2f", (g + x) / b) : "-"
        printf "| %-12s | %-11s | %5.1f %% | %5.1f %% | %5.1f %% | %6s | %5.1f |\n",
            size, what, 100 * g / hz / s, 100 * x / hz / s, t, ratio, rate
        if (b > 0 && size != "1024x768x24")
            printf "%s %s %.2f\n", size, what, (g + x) / b >> multiples }'
}

# Each desktop's and mode's multiples, and their median.
medians() {
    sort -k1,1 -k2,2 -k3,3n "$multiples" | awk '
        function row() { if (n) printf "| %-12s | %-11s | %-22s | %6.2f |\n", key[1], key[2], list,
                                        n % 2 ? m[(n + 1) / 2] : (m[n / 2] + m[n / 2 + 1]) / 2 }
        $1 " " $2 != last { row(); last = $1 " " $2; split(last, key); n = 0; list = "" }
        { m[++n] = $3; list = list (n > 1 ? ", " : "") $3 }
        END { row() }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| desktop      | what        | game    | X server | both    | × 1024 | pictures/s |"
echo "|--------------|-------------|---------|----------|---------|--------|-------|"
for size in $sizes; do
    [[ $size == *x*x* ]] || size=${size}x24
    start_x "$size"
    dims=${size%x*}
    place 0 0 "${dims%x*}" "${dims#*x}"
    for mode in menus Practice Carrier Multiplayer; do
        start_game
        if [ "$mode" != menus ]; then
            enter_race "$mode"
            xdotool keydown Up keydown Left keydown w keydown d
        fi
        xdotool mousemove $(at 1000 740)
        sleep 1
        measure "$size" "$mode"
        xdotool keyup Up keyup Left keyup w keyup d
        stop_game
    done
    stop_x
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -s "$multiples" ]; then
    echo
    echo "| desktop      | what        | × 1024, least first    | median |"
    echo "|--------------|-------------|------------------------|--------|"
    medians
fi
