#!/bin/bash
# The latency of an effect against the stream's drop-outs, for sizes of the
# game's ALSA stream, on a private PulseAudio and a private PipeWire (each
# with a null sink, tests/support/sound_server.sh), with the machine as it
# is and with a neighbour process keeping one core busy.  Run as root, each
# also without the right to real-time priority (a player whose desktop
# grants none): the mixing thread then runs at the ordinary priority.  A
# fresh server for every run.  Prints a Markdown table for bench/README.md.
#
# Usage: bench/sound_latency.sh [build folder] [seconds a run] [servers] [sizes]
#   e.g. bench/sound_latency.sh build 30 "pulse pipewire" "0x5 256x6"
# A size is <period frames>x<periods>; 0x5 is Allegro's own default
# (a period of the power of two nearest 20 ms, five of them).
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-build}" && pwd)
RUN=${2:-30}
SERVERS=${3:-pulse pipewire}
SIZES=${4:-0x5 512x3 256x6 128x12}
BIN=$BUILD/bench/sound_latency
. "$HERE/tests/e2e/lib.sh" "$BIN" "$BUILD/data" "$BUILD/screenshots"
. "$HERE/tests/support/sound_server.sh"
BUSY_PID=""
PLAIN="setpriv --bounding-set -sys_nice --inh-caps -sys_nice"
WAYS="as-is"
[ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && WAYS="as-is plain"

stop_busy() {
    [ -n "$BUSY_PID" ] && kill "$BUSY_PID" 2>/dev/null && wait "$BUSY_PID" 2>/dev/null
    BUSY_PID=""
}
trap 'stop_busy; stop_server; cleanup' EXIT

sound_env "$OUT"
start_x
echo "| server | neighbour | real-time | period × periods | clicks heard | latency median | p95 | max | drop-outs | load |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for server in $SERVERS; do
    for load in idle busy; do
        if [ $load = busy ]; then
            (while :; do :; done) &
            BUSY_PID=$!
        fi
        for size in $SIZES; do
            for way in $WAYS; do
                start_server "$server" || { echo "$server: $SERVER_WHY" >&2; break 2; }
                sleep 0.5
                as=""
                [ $way = plain ] && as=$PLAIN
                line=$($as "$BIN" "${size%x*}" "${size#*x}" "$RUN" 2>"$OUT/stderr") ||
                    sed 's/^/  bench: /' "$OUT/stderr" >&2
                stop_server
                read -r avg _ </proc/loadavg
                # period P x N (got G, real-time R): clicks C of D, latency median M p95 Q max X ms, drop-outs K (S ms)
                set -- $line
                echo "| $server | $load | ${8%)*} | $2 × $4 | ${10}/${12%,} | ${15} | ${17} | ${19} | ${22} ${23//[()]/} | $avg |"
            done
        done
        stop_busy
    done
done
