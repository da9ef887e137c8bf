#!/bin/bash
# The game's data re-made by everyday tools, each file in a layout the game
# once refused: ImageMagick's own BMP (the 124-byte header) for the
# pictures, its RLE8 palette BMP for the track mask, sox's 24-bit and float
# sounds in the extensible header, the music streamed through a pipe, and
# a Noto CJK collection as the font.  The menus come up and "Exit" leaves
# as always; a "Practice" race runs its three laps, so the mask's codes came
# through.  Skipped (77) where a tool or the font is missing.
. "$(dirname "$0")/lib.sh" "$@"
DRIVER=$(dirname "$GAME")/practice_driver
NOTO=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
for tool in convert sox; do
    command -v $tool >/dev/null || { echo "$tool not installed: skipped"; exit 77; }
done
[ -r $NOTO ] || { echo "fonts-noto-cjk not installed: skipped"; exit 77; }

TOOLS=$(mktemp -d)
trap 'cleanup; rm -rf "$TOOLS"' EXIT
mkdir "$TOOLS/sounds"
for f in lodcervena.bmp lodzelena.bmp ostrov1.bmp menu.bmp panel.bmp; do
    convert "$DATA/$f" "$TOOLS/$f" || fail "convert $f"
done
convert "$DATA/alpha1.bmp" -type Palette -compress RLE "BMP3:$TOOLS/alpha1.bmp" || fail "convert alpha1.bmp"
sox "$DATA/sounds/dray.wav" -b 24 "$TOOLS/sounds/dray.wav" || fail "sox dray.wav"
sox "$DATA/sounds/spring.wav" -e floating-point -b 32 "$TOOLS/sounds/spring.wav" || fail "sox spring.wav"
sox "$DATA/main.wav" -t wav - | cat >"$TOOLS/main.wav" || fail "sox main.wav"
cp $NOTO "$TOOLS/airstream.ttf"

start_x
DATA=$TOOLS
start_game
shot tool_data_menu
click 707 620
wait_game 100
expect_exit_line
echo "ok: menus and Exit"

timeout -k 5 400 "$DRIVER" "$TOOLS" "$SHOTS" >"$OUT/stdout" 2>"$OUT/stderr" || fail "$(cat "$OUT/stdout")"
cat "$OUT/stdout"
grep -q "race ended for the menus with 3 laps" "$OUT/stdout" || fail "the race did not end after three laps"
echo "tool_data passed"
