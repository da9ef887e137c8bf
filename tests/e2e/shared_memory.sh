#!/bin/bash
# Shared memory: every segment the game makes is its own (mode 0600) from
# the start, and marked to go once the game and the X server let go of it;
# once it is killed in a race, has lost its display or was refused a
# request, none it made is left.
. "$(dirname "$0")/lib.sh" "$@"

# The mode (octal, with the kernel's flags) and id of each segment a
# process made.
segments_of() { awk -v pid="$1" 'NR > 1 && $5 == pid { print $3, $2 }' /proc/sysvipc/shm; }

expect_private() {
    local n=0 mode id
    while read -r mode id; do
        n=$((n + 1))
        ((8#$mode & 8#077)) && fail "$1: segment $id is open to others (mode $mode)"
        ((8#$mode & 8#1000)) || fail "$1: segment $id is not marked for removal (mode $mode)"
    done < <(segments_of "$GAME_PID")
    [ $n -gt 0 ] || fail "$1: the game has no shared memory to look at"
    echo "ok: $1: $n segments, each the game's alone and marked for removal"
}

# The X server lets go of a client's segments once it sees the client gone.
expect_none_left() {
    for _ in $(seq 50); do
        [ -z "$(segments_of "$1")" ] && { echo "ok: $2: no segment of the game's left"; return 0; }
        sleep 0.1
    done
    fail "$2: left behind (mode, id): $(segments_of "$1" | tr '\n' ' ')"
}

# in_race WHAT ACTION: a Practice race on a desktop where the picture is
# scaled, ended by ACTION.
in_race() {
    start_x 1920x1080x24
    place 0 0 1920 1080
    start_game
    expect_private "$1, in the menus"
    enter_race Practice
    key_hold Up 0.5
    expect_private "$1, in a race"
    local pid=$GAME_PID
    eval "$2"
    wait_game 100
    expect_none_left "$pid" "$1"
    stop_x
}

# From the moment each segment is made, not only once the game has made
# the window: every shmget of the game's process asks for its user alone.
start_x 1920x1080x24
(cd "$DATA" && exec strace -f -qq -e trace=shmget -o "$OUT/shmget" "$GAME" >"$OUT/stdout" 2>"$OUT/stderr") &
GAME_PID=$!
wait_window 300
made=$(grep -c 'shmget(' "$OUT/shmget")
[ "$made" -gt 0 ] || fail "strace saw no segment made"
open=$(grep 'shmget(' "$OUT/shmget" | grep -v 'IPC_CREAT|0600)' || true)
[ -z "$open" ] && echo "ok: $made segments, each made for the game's user alone" ||
    fail "a segment made open to others: $open"
pkill -KILL -P "$GAME_PID"   # the game, strace's child
stop_game
stop_x

in_race "killed (SIGKILL)" 'kill -KILL $GAME_PID'
in_race "the display lost" 'kill $XVFB_PID'
in_race "a request refused" '"$(dirname "$GAME")/destroy_window" "$(xdotool search --name . | head -1)"'
echo "shared_memory passed"
