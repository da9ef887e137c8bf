#!/bin/bash
# A player on a gamepad races "Practice" on the real game under X: the
# game's start-up installs Allegro's joystick driver, which reads a fake
# Xbox 360 pad, and a race frame's poll brings its buttons and axes to the
# boat.
. "$(dirname "$0")/lib.sh" "$@"
DRIVER=$(dirname "$GAME")/pads_driver
start_x
timeout -k 5 60 "$DRIVER" "$DATA" >"$OUT/stdout" 2>"$OUT/stderr" || fail "$(cat "$OUT/stdout")"
cat "$OUT/stdout"
[ -s "$OUT/stderr" ] && fail "wrote to stderr"
echo "pads passed"
