#!/bin/bash
# The game's sound on a real sound server, PulseAudio or PipeWire (the
# fourth argument), each private with a null sink whose monitor is
# recorded (tests/support/sound_server.sh).  Twice: at the volume it starts
# with (the music, a contact held for seconds, a lap's chime), and with
# "Mute" chosen in the menu (the music started before plays on, the
# contact is silent); then the server is ended under the game, which
# plays on silently.  sound_check decides from the recordings, after
# checking itself on made-up faulty ones.  Exit 77 (skipped) where the
# server cannot start or Allegro's sound is configured off.
SERVER=${4:-pulse}
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/../support/sound_server.sh"
DIR=$(dirname "$GAME")

skip() { echo "SKIPPED: $*"; exit 77; }
trap 'stop_server; cleanup' EXIT

# A configuration that turns Allegro's sound off leaves nothing to record.
if [ -n "${ALLEGRO:-}" ] && grep -qs '^digi_card *= *0' "$ALLEGRO/allegro.cfg"; then
    skip "the Allegro configuration in $ALLEGRO turns sound off"
fi
sound_env "$OUT"

# One run of the game under the driver, recorded from before it starts.
# Usage: record <loud|mute> <name>
record() {
    start_server "$SERVER" || skip "$SERVER_WHY"
    record_monitor "$OUT/$2.raw" || fail "parec does not record: $(cat "$OUT/parec.log")"
    timeout -k 5 200 "$DIR/sound_driver" "$DATA" "$1" >"$OUT/$2.events" 2>"$OUT/stderr" ||
        fail "the driver ended with status $?: $(cat "$OUT/$2.events")"
    sleep 0.5
    stop_server
    sed 's/^/  driver: /' "$OUT/$2.events"
    [ -s "$OUT/$2.raw" ] || fail "parec recorded nothing: $(cat "$OUT/parec.log")"
}

"$DIR/sound_check" self-test "$DATA" || fail "the analysis does not tell a faulty recording from a good one"
start_x
echo "on $SERVER"
echo "run 1: the volume the game starts with"
record loud loud
grep -q '^lap ' "$OUT/loud.events" || fail "no lap completed"
"$DIR/sound_check" "$OUT/loud.raw" "$DATA" "$OUT/loud.events" 255 255 || fail "the sound at full volume"

echo "run 2: \"Mute\" chosen in the menu"
record mute mute
"$DIR/sound_check" "$OUT/mute.raw" "$DATA" "$OUT/mute.events" 255 0 || fail "the sound after \"Mute\""
echo "run 3: the server gone during play"
start_server "$SERVER" || skip "$SERVER_WHY"
start_game
sleep 2
stop_server
sleep 2
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended when the sound server went away"
[ -s "$OUT/stderr" ] && fail "the game wrote to stderr when the sound server went away"
kill -TERM "$GAME_PID"
for _ in $(seq 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end on SIGTERM without its sound server"
wait "$GAME_PID"
status=$?
GAME_PID=""
[ $status -eq 0 ] || fail "the game ended with status $status without its sound server"
echo "sound passed"
