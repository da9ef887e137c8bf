# Shared by the end-to-end tests: a private X server, the game started in
# its data folder, keys and clicks through xdotool, screenshots.
# Usage: . lib.sh <game binary> <data dir> <screenshot dir>
set -u

GAME=$1
DATA=$2
SHOTS=$3
mkdir -p "$SHOTS"
OUT=$(mktemp -d)
XVFB_PID=""
GAME_PID=""

# A game still running is killed outright: told to end, it would show its
# exit screen for 3 seconds first.
stop_game() {
    kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
}

cleanup() {
    [ -n "$GAME_PID" ] && stop_game
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$OUT"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$OUT/stderr" ] && sed 's/^/game stderr: /' "$OUT/stderr" >&2
    exit 1
}

# The X server picks a free display itself and writes its number to the
# pipe, so tests and scripts can run side by side.
# start_x [WxHxD [more Xvfb options]]: 1024 x 768 at 24 bits by default.
start_x() {
    local screen=${1:-1024x768x24}
    [ $# -gt 0 ] && shift
    exec 9<> <(:)
    # -noreset: a game restarted on the same server must not meet a reset.
    Xvfb -displayfd 9 -screen 0 "$screen" -nolisten tcp -noreset "$@" >/dev/null 2>&1 &
    XVFB_PID=$!
    local n=""
    read -r -t 10 n <&9 || fail "no X server could be started"
    exec 9<&-
    export DISPLAY=":$n"
}

# The X server ended, and waited for, so the next start_x begins afresh;
# one a test has stopped is woken first, so that it can end.
stop_x() {
    [ -n "$XVFB_PID" ] && { kill -CONT "$XVFB_PID"; kill "$XVFB_PID"; wait "$XVFB_PID"; } 2>/dev/null
    XVFB_PID=""
}

# start_game [REDIRECTION...]: the redirections, such as '>&-', come after
# those of stdout and stderr to $OUT and so override them.
start_game() {
    (cd "$DATA" && eval 'exec "$GAME" >"$OUT/stdout" 2>"$OUT/stderr"' "$@") &
    GAME_PID=$!
    wait_window
}

# The game is up once its window is mapped and shows its first screen: on
# a busy machine the window can stay black for seconds while the game loads.
# Waits up to the given tenths of a second.
wait_window() {
    for _ in $(seq "${1:-100}"); do
        xdotool search --name . >/dev/null 2>&1 && ! black && { sleep 1; return 0; }
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended at start-up"
        sleep 0.1
    done
    fail "no game window"
}

black() {
    import -window root "$OUT/first.png" 2>/dev/null &&
        [ "$(convert "$OUT/first.png" -format '%[fx:maxima]' info:)" = 0 ]
}

shot() { import -window root "$SHOTS/$1.png" || fail "screenshot $1"; }

# White pixels in a box of a screenshot: a lit item has hundreds, the
# pointer alone a few dozen.
white_in() {
    convert "$SHOTS/$1.png" -crop "$2" +repage -format %c histogram:info:- |
        awk 'tolower($0) ~ /#ffffff/ { n = $1 + 0 } END { print n + 0 }'
}
lit() { [ "$(white_in "$1" "$2")" -gt 200 ]; }
# Where "Play" lights up on the main menu.
play_box=95x68+163+589

# main_menu NAME [TENTHS]: waits up to TENTHS for the game's window, then
# until a screenshot (NAME.png) shows the main menu with "Play" lit under
# the pointer: on a busy machine the window may stay black a while first.
main_menu() {
    wait_window "${2:-100}"
    local tries=0
    until xdotool mousemove 211 620 && sleep 0.5 && shot "$1" && lit "$1" $play_box; do
        tries=$((tries + 1))
        [ "$tries" -lt 60 ] || fail "no main menu with \"Play\" lit (see $SHOTS/$1.png)"
        sleep 0.5
    done
}

key_hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

# A tap lasts a few frames, so the game's once-a-frame test cannot miss it.
key_tap() { key_hold "$1" 0.1; }

# The menus act on the button held while the pointer is in a box, so the
# button stays down for a few frames.
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.3; }

# The picture's rectangle on the desktop, PX PY PW PH: the whole 1024 x 768
# desktop unless place MX MY MW MH names the monitor the game is on, where
# it is the largest centred 4:3 rectangle.
PX=0 PY=0 PW=1024 PH=768
place() {
    local mx=$1 my=$2 mw=$3 mh=$4
    PW=$((mh * 4 / 3 < mw ? mh * 4 / 3 : mw))
    PH=$((mw * 3 / 4 < mh ? mw * 3 / 4 : mh))
    PX=$((mx + (mw - PW) / 2))
    PY=$((my + (mh - PH) / 2))
}

# Where a position in the picture is on the desktop: at X Y prints both.
at() { echo "$((PX + ($1 * PW + PW / 2) / 1024)) $((PY + ($2 * PH + PH / 2) / 768))"; }

# From the main menu through "Play" to a race of the named mode.
enter_race() {
    click $(at 211 620)
    case $1 in
        Carrier) click $(at 206 365) ;;
        Practice) click $(at 206 415) ;;
        Multiplayer) click $(at 206 465) ;;
        *) fail "no mode $1" ;;
    esac
    sleep 0.5
}

# Waits for the game to end; sets STATUS.
wait_game() {
    for _ in $(seq "${1:-100}"); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID"
            STATUS=$?
            GAME_PID=""
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not end"
}

expect_exit_line() {
    [ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
    [ "$(cat "$OUT/stdout")" = "smrt blenderu" ] || fail "stdout was '$(cat "$OUT/stdout")'"
    [ -z "$(tail -c 1 "$OUT/stdout")" ] && fail "stdout ends with a line break"
    true
}
