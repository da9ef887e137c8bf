#!/bin/bash
# The game's sound on a real sound server: a private PulseAudio with a
# null sink, reached through ALSA's pulse plugin from a private HOME, and
# a recording of the sink's monitor.  Twice: at the volume it starts with
# (the music, a contact held for seconds, a lap's chime), and with "Mute"
# chosen in the menu (the music started before plays on, the contact is
# silent).  sound_check decides from the recordings, after checking
# itself on made-up faulty ones.  Exit 77 (skipped) where PulseAudio
# cannot start or Allegro's sound is configured off.
. "$(dirname "$0")/lib.sh" "$@"
DIR=$(dirname "$GAME")
PA_PID=""
REC_PID=""

skip() { echo "SKIPPED: $*"; exit 77; }

stop_sound() {
    [ -n "$REC_PID" ] && kill "$REC_PID" 2>/dev/null && wait "$REC_PID" 2>/dev/null
    [ -n "$PA_PID" ] && kill "$PA_PID" 2>/dev/null && wait "$PA_PID" 2>/dev/null
    REC_PID=""
    PA_PID=""
}
trap 'stop_sound; cleanup' EXIT

# A configuration that turns Allegro's sound off leaves nothing to record.
if [ -n "${ALLEGRO:-}" ] && grep -qs '^digi_card *= *0' "$ALLEGRO/allegro.cfg"; then
    skip "the Allegro configuration in $ALLEGRO turns sound off"
fi
for tool in pulseaudio parec pactl; do
    command -v $tool >/dev/null || skip "no $tool (packages pulseaudio, pulseaudio-utils)"
done

# Nothing of the system's sound set-up is used: the server, its socket,
# its state and ALSA's default device all live in $OUT.
export HOME="$OUT/home" XDG_RUNTIME_DIR="$OUT/run" XDG_CONFIG_HOME="$OUT/home/.config"
export PULSE_RUNTIME_PATH="$OUT/run/pulse" PULSE_STATE_PATH="$OUT/state"
export PULSE_SERVER="unix:$OUT/run/native"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$PULSE_STATE_PATH"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$HOME/.asoundrc"

start_pulse() {
    # As root PulseAudio warns but runs a per-user server with -n and a
    # private runtime folder; --system is not needed.
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --disable-shm=yes -L "module-null-sink sink_name=game rate=44100" \
        -L "module-native-protocol-unix socket=$OUT/run/native auth-anonymous=1" \
        >"$OUT/pulse.log" 2>&1 &
    PA_PID=$!
    for _ in $(seq 50); do
        pactl info >/dev/null 2>&1 && return 0
        kill -0 "$PA_PID" 2>/dev/null || break
        sleep 0.1
    done
    sed 's/^/pulseaudio: /' "$OUT/pulse.log"
    skip "PulseAudio cannot start here"
}

# One run of the game under the driver, recorded from before it starts.
# Usage: record <loud|mute> <name>
record() {
    start_pulse
    parec --raw --latency-msec=10 -d game.monitor --format=s16le --rate=44100 --channels=2 \
        >"$OUT/$2.raw" 2>"$OUT/parec.log" &
    REC_PID=$!
    sleep 0.5
    timeout -k 5 200 "$DIR/sound_driver" "$DATA" "$1" >"$OUT/$2.events" 2>"$OUT/stderr" ||
        fail "the driver ended with status $?: $(cat "$OUT/$2.events")"
    sleep 0.5
    stop_sound
    sed 's/^/  driver: /' "$OUT/$2.events"
    [ -s "$OUT/$2.raw" ] || fail "parec recorded nothing: $(cat "$OUT/parec.log")"
}

"$DIR/sound_check" self-test "$DATA" || fail "the analysis does not tell a faulty recording from a good one"
start_x

echo "run 1: the volume the game starts with"
record loud loud
grep -q '^lap ' "$OUT/loud.events" || fail "no lap completed"
"$DIR/sound_check" "$OUT/loud.raw" "$DATA" "$OUT/loud.events" 255 255 || fail "the sound at full volume"

echo "run 2: \"Mute\" chosen in the menu"
record mute mute
"$DIR/sound_check" "$OUT/mute.raw" "$DATA" "$OUT/mute.events" 255 0 || fail "the sound after \"Mute\""
echo "sound passed"
