#!/bin/bash
# What a desktop, a terminal and the system can do to the game.  A display
# that is lost, refuses the game, never answers or cannot hold the screen
# ends it with one line on stderr and status 1, never a crash or a hang;
# odd colour depths, closed or broken standard streams, stops, signals and
# a hidden window leave it playing, and it ends through its exit screen.
. "$(dirname "$0")/lib.sh" "$@"

WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT

# fresh_x [start_x arguments]: a new X server for each case, since some
# cases kill theirs.
fresh_x() { stop_x; start_x "$@"; }

# The game's topmost 1024 x 768 window: the root's colours are not the
# game's on a desktop with a palette.
game_window() { xwininfo -root -tree | awk '/ 1024x768\+0\+0 / { id = $1 } END { print id }'; }
game_shot() { import -window "$(game_window)" "$SHOTS/$1.png" || fail "screenshot $1"; }

# How far a region of a screenshot is from the same region of a picture,
# 0 (equal) to 1.
distance() {
    convert "$SHOTS/$1.png" -crop "$2" +repage "$OUT/a.png"
    convert "$3" -crop "$2" +repage "$OUT/b.png"
    compare -metric RMSE "$OUT/a.png" "$OUT/b.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}
near() { awk -v d="$1" -v m="$2" 'BEGIN { exit !(d <= m) }'; }

# The main menu on screen, as near to the menu picture as the desktop's
# colours allow; a slow start (the sanitizers) is waited for.
menus_region=300x250+700+250
show_menus() {
    for _ in $(seq 40); do
        game_shot "$1"
        MENUS_DISTANCE=$(distance "$1" $menus_region "$DATA/menu.bmp")
        near "$MENUS_DISTANCE" 0.15 && return 0
        sleep 0.25
    done
    fail "$1: no main menu (distance $MENUS_DISTANCE)"
}

# Pixels of a screenshot near the red boat's hull.
hull_pixels() {
    convert "$SHOTS/$1.png" -fuzz 12% -fill black +opaque "#C8281E" -fill white -opaque "#C8281E" \
        -format "%[fx:int(mean*w*h+0.5)]" info:-
}

expect_line() {
    [ "$STATUS" -eq 1 ] || fail "$1: exit status $STATUS"
    [ "$(cat "$OUT/stderr")" = "$2" ] || fail "$1: stderr was '$(cat "$OUT/stderr")'"
    [ -s "$OUT/stdout" ] && fail "$1: wrote to stdout"
    echo "ok: $1: $2 (status 1)"
}

expect_exit() {
    expect_exit_line
    [ -s "$OUT/stderr" ] && fail "$1: wrote to stderr"
    echo "ok: $1: smrt blenderu (status 0)"
}

# start_case NAME LINE [VAR=VALUE | -u VAR]...: with its environment so
# changed, the game refuses to start with LINE.
start_case() {
    local name=$1 line=$2 t0
    shift 2
    t0=$(date +%s%N)
    (cd "$DATA" && env "$@" timeout -k 5 20 "$GAME" >"$OUT/stdout" 2>"$OUT/stderr")
    STATUS=$?
    [ "$STATUS" -eq 124 ] && fail "$name: the game did not end"
    expect_line "$name, in $((($(date +%s%N) - t0) / 1000000)) ms" "$line"
}

# in_game WHERE ACTION EXPECTED: ACTION in the menus or in a race, then
# EXPECTED: "exit" for the exit screen, else the one line on stderr.
in_game() {
    local where=$1 action=$2 expected=$3
    fresh_x
    start_game
    show_menus in_game
    if [ "$where" = race ]; then
        enter_race Practice
        key_hold Up 0.5
    fi
    eval "$action"
    wait_game 100
    if [ "$expected" = exit ]; then
        expect_exit "$action in the $where"
    else
        expect_line "$action in the $where" "$expected"
    fi
}

lost="tavuna: lost the connection to the display"
for where in menus race; do
    in_game $where 'kill $XVFB_PID' "$lost"
    in_game $where 'xkill -id $(game_window) >/dev/null' "$lost"
    in_game $where '"$(dirname "$GAME")/destroy_window" $(game_window)' \
        "tavuna: the display refused a request: BadDrawable (invalid Pixmap or Window parameter)"
    in_game $where 'kill -QUIT $GAME_PID' exit
    in_game $where 'kill -HUP $GAME_PID' exit
done

# Displays that cannot be had.  A stopped X server still takes connections
# on its socket and never answers them.
fresh_x
n=${DISPLAY#:}
start_case "no X server" "tavuna: display :$((n + 50)): cannot be reached: Connection refused" DISPLAY=:$((n + 50))
start_case "a garbled display name" "tavuna: display :x: cannot be opened" DISPLAY=:x
start_case "a display name with a line break" "tavuna: display :1?x: cannot be opened" DISPLAY=$':1\nx'
start_case "no display at all" "tavuna: Allegro cannot start: no display or console to run on" -u DISPLAY
kill -STOP "$XVFB_PID"
start_case "a display that never answers" "tavuna: display :$n: does not answer within 3 seconds"
fresh_x 1024x768x24 -listen tcp
n=${DISPLAY#:}
kill -STOP "$XVFB_PID"
start_case "a display on TCP that never answers" \
    "tavuna: display 127.0.0.1:$n: does not answer within 3 seconds" DISPLAY=127.0.0.1:$n

# A display that wants a cookie the game has not got, or another one.  The
# server takes every cookie of its file, whatever display it is listed for.
: >"$WORK/server.auth"
: >"$WORK/wrong.auth"
xauth -q -f "$WORK/server.auth" add :0 . "$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')"
fresh_x 1024x768x24 -auth "$WORK/server.auth"
n=${DISPLAY#:}
xauth -q -f "$WORK/wrong.auth" add ":$n" . 00112233445566778899aabbccddeeff
start_case "a display that wants a cookie" \
    "tavuna: display :$n: refused the connection: Authorization required, but no authorization protocol specified" \
    XAUTHORITY="$WORK/none.auth"
start_case "a display given the wrong cookie" \
    "tavuna: display :$n: refused the connection: Invalid MIT-MAGIC-COOKIE-1 key" XAUTHORITY="$WORK/wrong.auth"

# Desktops too small for the picture at half its size.
for size in 511x768 1024x383 640x360; do
    fresh_x ${size}x24
    start_case "a $size desktop" "tavuna: 1024 x 768 picture: does not fit at half size on the ${size/x/ x } desktop"
done

# Every colour depth plays: the menus look as they should, and a race
# shows the red boat.
for depth in 8 15 16 24; do
    fresh_x 1024x768x$depth
    start_game
    xdotool mousemove 100 100
    show_menus depth_${depth}_menus
    enter_race Practice
    key_hold Up 1
    game_shot depth_${depth}_race
    h=$(hull_pixels depth_${depth}_race)
    [ "$h" -gt 300 ] || fail "$depth bits: no red boat in the race ($h pixels)"
    key_hold Escape 0.3
    wait_game 100
    expect_exit "$depth-bit desktop: menus at distance $MENUS_DISTANCE, a race with $h hull pixels"
done

# Closed standard streams are opened on /dev/null: the exit line goes
# to the stdout the game was given or nowhere, never into the X connection.
fresh_x
for closed in '<&-' '>&-' '2>&-' '<&- >&- 2>&-'; do
    start_game "$closed"
    kill -TERM "$GAME_PID"
    wait_game 100
    [ "$STATUS" -eq 0 ] || fail "$closed: exit status $STATUS"
    case " $closed " in
        *' >&- '*) [ -s "$OUT/stdout" ] && fail "$closed: wrote to the closed stdout" ;;
        *) [ "$(cat "$OUT/stdout")" = "smrt blenderu" ] || fail "$closed: stdout was '$(cat "$OUT/stdout")'" ;;
    esac
    [ -s "$OUT/stderr" ] && fail "$closed: wrote to stderr"
    echo "ok: started with $closed: status 0"
done

# A stdout whose reader has gone: the exit line is lost, the game still
# ends well.
start_game '> >(:)'
sleep 0.5
kill -TERM "$GAME_PID"
wait_game 100
[ "$STATUS" -eq 0 ] || fail "stdout to a closed pipe: exit status $STATUS"
[ -s "$OUT/stderr" ] && fail "stdout to a closed pipe: wrote to stderr"
echo "ok: stdout to a closed pipe: status 0"

# Told to ignore hang-ups (nohup), the game keeps playing through one.
trap '' HUP
start_game
trap - HUP
kill -HUP "$GAME_PID"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "a hang-up ended the game under nohup"
kill -TERM "$GAME_PID"
wait_game 100
expect_exit "a hang-up under nohup, then SIGTERM"

# Stopped (Ctrl+Z) and continued in a race, or its window unmapped and
# mapped again: the race goes on, the boat moves.
for pause in 'kill -TSTP $GAME_PID; sleep 1; kill -CONT $GAME_PID' \
    'xdotool windowunmap $(game_window); sleep 1; xdotool windowmap $(game_window)'; do
    start_game
    show_menus paused_menus
    enter_race Practice
    key_hold Up 0.5
    game_shot paused_before
    eval "$pause"
    key_hold Up 1
    game_shot paused_after
    d=$(distance paused_after 1024x768+0+0 "$SHOTS/paused_before.png")
    near "$d" 0.01 && fail "$pause: the race stands still"
    key_hold Escape 0.3
    wait_game 100
    expect_exit "$pause in a race"
done
echo "hostile_desktop passed"
