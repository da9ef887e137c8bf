#!/bin/bash
# The picture on desktops of today's sizes and colour depths and on one of
# two monitors: the window covers the monitor, the picture its largest
# centred 4:3 rectangle with black bars around it, the same picture as at
# 1024 x 768 x 24 only larger or smaller; clicks act where the items are
# seen and not in the bars; the exit screen is shown the same way; the
# desktop's size never changes.  A player's window, asked for with
# TAVUNA_WINDOW=1, scales the same way.  Desktops are of 24 bits a pixel
# unless DEPTH says otherwise.
. "$(dirname "$0")/lib.sh" "$@"

REF=$(mktemp -d)
trap 'cleanup; rm -rf "$REF"' EXIT

# The desktop's size as the X server reports it.
desktop_size() { xrandr --current | sed -n 's/.*current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }

# The picture's rectangle of a screenshot, brought to 256 x 192.
small() { convert "$SHOTS/$1.png" -crop "${PW}x${PH}+${PX}+${PY}" +repage -filter box -resize 256x192! "$2"; }

distance() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
near() { awk -v d="$1" -v m="$2" 'BEGIN { exit !(d <= m) }'; }

# The picture matches the one the game showed at 1024 x 768.  On a busy
# machine the frame after a click can come late: the screenshot (NAME.png)
# is taken again for up to 5 s before the picture counts as wrong.
matches() {
    local d
    for _ in $(seq 10); do
        small "$1" "$OUT/$1.png"
        d=$(distance "$OUT/$1.png" "$REF/$2.png")
        near "$d" 0.03 && { echo "ok: $1: the picture of $2 (distance $d)"; return 0; }
        sleep 0.5
        shot "$1"
    done
    fail "$1: not the picture of $2 (distance $d)"
}

# reference NAME REF [BEFORE]: the picture of the 1024 x 768 run, taken
# again until it is no longer the screen before it.
reference() {
    small "$1" "$REF/$2.png"
    [ $# -eq 3 ] || return 0
    for _ in $(seq 10); do
        near "$(distance "$REF/$2.png" "$REF/$3.png")" 0.03 || return 0
        sleep 0.5
        shot "$1"
        small "$1" "$REF/$2.png"
    done
    fail "the game did not leave the $3 screen for $2"
}

# Nothing but black in a box of a screenshot.
dark() { [ "$(convert "$SHOTS/$1.png" -crop "$2" +repage -format '%[fx:maxima]' info:)" = 0 ]; }

# Black bars around the rectangle on the monitor, none inside it.
bars() {
    local shot=$1 mx=$2 my=$3 mw=$4 mh=$5
    [ $PX -gt $mx ] && { dark "$shot" "$((PX - mx))x${mh}+${mx}+${my}" || fail "$shot: left bar not black"; }
    [ $((PX + PW)) -lt $((mx + mw)) ] && { dark "$shot" "$((mx + mw - PX - PW))x${mh}+$((PX + PW))+${my}" || fail "$shot: right bar not black"; }
    [ $PY -gt $my ] && { dark "$shot" "${mw}x$((PY - my))+${mx}+${my}" || fail "$shot: top bar not black"; }
    [ $((PY + PH)) -lt $((my + mh)) ] && { dark "$shot" "${mw}x$((my + mh - PY - PH))+${mx}+$((PY + PH))" || fail "$shot: bottom bar not black"; }
    # The picture's own edges are not black: it reaches the rectangle's edges.
    for edge in "1x${PH}+${PX}+${PY}" "1x${PH}+$((PX + PW - 1))+${PY}" "${PW}x1+${PX}+${PY}" "${PW}x1+${PX}+$((PY + PH - 1))"; do
        dark "$shot" "$edge" && fail "$shot: the picture does not reach its edge $edge"
    done
    true
}

press() { xdotool mousemove $1 $2; sleep 0.3; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.5; }

# run NAME SCREEN MX MY MW MH [XRANDR MONITOR LINES]: one desktop.
run() {
    local name=$1 screen=$2 mx=$3 my=$4 mw=$5 mh=$6
    shift 6
    start_x "${screen}x${DEPTH:-24}"
    for m in "$@"; do eval "xrandr $m" || fail "$name: xrandr $m"; done
    local size
    size=$(desktop_size)
    place "$mx" "$my" "$mw" "$mh"
    # The game opens on the monitor under the pointer.
    xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
    import -window root "$SHOTS/${name}_before.png"
    start_game
    xdotool mousemove $(at 1000 740)
    sleep 0.5
    shot "${name}_main"
    [ "$(desktop_size)" = "$size" ] || fail "$name: the desktop became $(desktop_size) in the game"
    bars "${name}_main" "$mx" "$my" "$mw" "$mh"
    # Another monitor keeps what it showed.
    if [ "$screen" != "${mw}x${mh}" ]; then
        local other="$((${screen%x*} - mw))x${mh}+$((mx ? 0 : mw))+0"
        convert "$SHOTS/${name}_before.png" -crop "$other" +repage "$OUT/other_before.png"
        convert "$SHOTS/${name}_main.png" -crop "$other" +repage "$OUT/other_main.png"
        near "$(distance "$OUT/other_before.png" "$OUT/other_main.png")" 0 || fail "$name: the other monitor changed"
    fi
    # A press in a bar beside "Play" hits nothing.
    if [ $PX -gt $mx ]; then
        press $((PX - 2)) "$(at 0 620 | cut -d' ' -f2)"
        xdotool mousemove $(at 1000 740)
        sleep 0.3
        shot "${name}_bar_press"
    fi
    if [ "$name" = 1024x768 ]; then
        reference "${name}_main" main
    else
        matches "${name}_main" main
        [ $PX -gt $mx ] && matches "${name}_bar_press" main
    fi
    press $(at 211 620)
    xdotool mousemove $(at 1000 740)
    sleep 0.5
    shot "${name}_modes"
    if [ "$name" = 1024x768 ]; then
        reference "${name}_modes" modes main
    else
        matches "${name}_modes" modes
    fi
    press $(at 707 620)
    sleep 0.7
    shot "${name}_exit"
    if [ "$name" = 1024x768 ]; then
        reference "${name}_exit" exit modes
    else
        matches "${name}_exit" exit
    fi
    wait_game 100
    expect_exit_line
    [ "$(desktop_size)" = "$size" ] || fail "$name: the desktop became $(desktop_size) after the game"
    echo "ok: $name: picture ${PW}x${PH}+${PX}+${PY}, desktop $size throughout"
    stop_x
}

run 1024x768 1024x768 0 0 1024 768
run 1280x720 1280x720 0 0 1280 720
run 1920x1080 1920x1080 0 0 1920 1080
run 2560x1440 2560x1440 0 0 2560 1440
run 3840x2160 3840x2160 0 0 3840 2160
DEPTH=16 run 1920x1080x16 1920x1080 0 0 1920 1080
DEPTH=30 run 1920x1080x30 1920x1080 0 0 1920 1080
DEPTH=16 run 3840x2160x16 3840x2160 0 0 3840 2160
DEPTH=30 run 3840x2160x30 3840x2160 0 0 3840 2160
# Two monitors side by side on one root; the game on the right one.
two=("--setmonitor left 1920/510x1080/290+0+0 none" "--setmonitor right 1920/510x1080/290+1920+0 none")
run two_monitors 3840x1080 1920 0 1920 1080 "${two[@]}"

# A player's window: the picture's own size in the middle of the monitor;
# sized by the player, the largest 4:3 rectangle in it.
start_x 1920x1080x24
export TAVUNA_WINDOW=1
start_game
unset TAVUNA_WINDOW
place 448 156 1024 768
xdotool mousemove $(at 1000 740)
sleep 0.5
shot window_main
matches window_main main
xdotool windowsize "$(xdotool search --name . | head -1)" 800 700
sleep 1
place 448 156 800 700
xdotool mousemove $(at 1000 740)
sleep 0.5
shot window_sized
bars window_sized 448 156 800 700
matches window_sized main
press $(at 211 620)
xdotool mousemove $(at 1000 740)
sleep 0.5
shot window_modes
matches window_modes modes
press $(at 707 620)
wait_game 100
expect_exit_line
echo "ok: a window of 800 x 700: picture ${PW}x${PH}+${PX}+${PY}"
echo "desktop_sizes passed"
