#!/bin/bash
# Every data file broken every way we can think of, and a screen that cannot
# be had: each gives one line on stderr naming the file and the problem,
# exit status 1, nothing on stdout, no crash and no hang.
. "$(dirname "$0")/lib.sh" "$@"

WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT
cp -r "$DATA"/. "$WORK/data"
mkdir "$WORK/spare"

# Files that stand in for broken ones, made once.
make_spares() {
    local s=$WORK/spare
    echo "hello, I am not what you think" >"$s/text"
    # WAV headers of codecs the game does not decode, with a little sound
    # data: mu-law and IMA ADPCM.
    wav "$s/mulaw.wav" '\x07\x00' '\x08\x00'
    wav "$s/adpcm.wav" '\x11\x00' '\x04\x00'
    # A font FreeType opens but that only has one bitmap size.
    cat >"$s/fixed.bdf" <<'BDF'
STARTFONT 2.1
FONT -misc-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 0
STARTPROPERTIES 2
FONT_ASCENT 8
FONT_DESCENT 0
ENDPROPERTIES
CHARS 1
STARTCHAR A
ENCODING 65
SWIDTH 500 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
18
24
42
7E
42
42
42
00
ENDCHAR
ENDFONT
BDF
}

# wav FILE FORMAT_TAG BITS: a mono 22050 Hz RIFF WAVE with 96 bytes of data.
wav() {
    {
        printf 'RIFF\x80\x00\x00\x00WAVEfmt \x10\x00\x00\x00'
        printf "$2"'\x01\x00\x22\x56\x00\x00\x00\x00\x00\x00\x04\x00'"$3"
        printf 'data\x60\x00\x00\x00'
        head -c 96 /dev/zero
    } >"$1"
}

# Little-endian fields: x16 and x32 as printf escapes, le16 and le32 as bytes.
x16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
x32() { x16 $(($1 & 65535)); x16 $(($1 >> 16 & 65535)); }
le16() { printf "$(x16 "$1")"; }
le32() { printf "$(x32 "$1")"; }

# bmp W H BITS COMPRESSION OFFSET HEADER-SIZE LENGTH: a BMP header on $f,
# stretched to LENGTH bytes with a hole, so a huge file costs no disk.
bmp() {
    { printf BM; le32 "$7"; le32 0; le32 "$5"; le32 "$6"; le32 "$1"; le32 "$2"; le16 1; le16 "$3"; le32 "$4"
      le32 0; le32 2835; le32 2835; le32 0; le32 0; } >"$f"
    truncate -s "$7" "$f"
}

# pcm CHANNELS RATE BITS: the fields of a PCM format chunk, as escapes.
pcm() { printf '\\x01\\x00%s%s%s%s%s' "$(x16 "$1")" "$(x32 "$2")" "$(x32 $(($2 * $1 * $3 / 8)))" "$(x16 $(($1 * $3 / 8)))" "$(x16 "$3")"; }

# riff CHUNK...: a RIFF WAVE of the chunks on $f, each TAG:LENGTH:BODY with
# BODY in printf escapes, cut or filled with zeros to LENGTH and padded to
# an even length.
riff() {
    local body="" c tag len data
    for c in "$@"; do
        IFS=: read -r tag len data <<<"$c"
        body+="$tag$(x32 "$len")"
        body+=$(printf "$data" | head -c "$len" | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
        for ((i = $(printf "$data" | head -c "$len" | wc -c); i < len + len % 2; i++)); do body+='\x00'; done
    done
    { printf 'RIFF'; le32 $(($(printf "$body" | wc -c) + 4)); printf 'WAVE'; printf "$body"; } >"$f"
}

# The offset of an OpenType table in $f.
table_at() {
    local n i
    n=$(od -An -tu1 -j4 -N2 "$f" | awk '{print $1 * 256 + $2}')
    for i in $(seq 0 $((n - 1))); do
        if [ "$(dd if="$f" bs=1 skip=$((12 + 16 * i)) count=4 2>/dev/null)" = "$1" ]; then
            od -An -tu1 -j$((12 + 16 * i + 8)) -N4 "$f" | awk '{print (($1 * 256 + $2) * 256 + $3) * 256 + $4}'
        fi
    done
}

# Breakages: each a command run in the data folder on the file $f.
missing() { rm "$f"; }
empty() { : >"$f"; }
cut_half() { head -c $(($(stat -c %s "$DATA/$f") / 2)) "$DATA/$f" >"$f"; }
# A sound cut in its sound data plays to the cut, as one streamed would.
cut_head() { head -c 30 "$DATA/$f" >"$f"; }
cut_tail() { head -c $(($(stat -c %s "$DATA/$f") - 400)) "$DATA/$f" >"$f"; }
text() { cp "$WORK/spare/text" "$f"; }
picture() { cp "$DATA/panel.bmp" "$f"; }
other() { cp "$WORK/spare/$1" "$f"; }
pipe() { rm "$f"; mkfifo "$f"; }
folder() { rm "$f"; mkdir "$f"; }
device() { rm "$f"; ln -s /dev/zero "$f"; }
loop() { rm "$f"; ln -s "$(basename "$f")" "$f"; }
huge() { truncate -s 2G "$f"; }
# poke OFFSET N: a 32-bit field of $f set to N.
poke() { printf "$(x32 "$2")" | dd of="$f" bs=1 seek="$1" conv=notrunc 2>/dev/null; }
huge_wav() { riff "$fmt16" data:0:; poke 4 2000000036; poke 40 2000000000; truncate -s 2000000044 "$f"; }
short_riff() { riff "$fmt16" data:100:; poke 4 50; }
upem() { printf '\x40\x00' | dd of="$f" bs=1 seek=$(($(table_at head) + 18)) conv=notrunc 2>/dev/null; }

# A second of processor time; a sanitized build runs several times slower.
limit_ms=1000
ldd "$GAME" | grep -q libasan && limit_ms=4000

# case FILE BREAKAGE EXPECTED: breaks FILE in the data folder, runs the game
# there and puts the file back.  EXPECTED is the cause on the one line of
# stderr after "tavuna: FILE: ", as a pattern (* where numbers differ from
# file to file).  Every refusal comes within a second of processor time
# (of the clock, on a machine this busy, it may not): only headers are read
# before one, whatever the file's size, and reading a huge file would take
# far longer; a hang is caught by the timeout.
case_() {
    local breakage=$2 expected=$3
    f=$1
    (cd "$WORK/data" && eval "$breakage")
    local TIMEFORMAT='%3U %3S' status cpu
    { time (cd "$WORK/data" && timeout -k 5 10 "$GAME" >"$OUT/stdout" 2>"$OUT/stderr"); } 2>"$OUT/time"
    status=$?
    read -r user sys <"$OUT/time"
    local ms=$(((10#${user/./} + 10#${sys/./})))
    rm -rf "${WORK:?}/data/$f"
    cp "$DATA/$f" "$WORK/data/$f"
    local name="$f, $breakage"
    [ "$status" -eq 124 ] && fail "$name: the game did not end"
    [ "$status" -eq 1 ] || fail "$name: exit status $status"
    [ "$(wc -l <"$OUT/stderr")" -eq 1 ] || fail "$name: stderr is not one line"
    # shellcheck disable=SC2053
    [[ "$(cat "$OUT/stderr")" == "tavuna: $f: "$expected ]] || fail "$name: stderr is not 'tavuna: $f: $expected'"
    [ -s "$OUT/stdout" ] && fail "$name: wrote to stdout"
    [ "$ms" -lt "$limit_ms" ] || fail "$name: refused after $ms ms of processor time"
    echo "ok: $name ($ms ms): $(cat "$OUT/stderr")"
}

fmt16="fmt :16:$(pcm 1 44100 16)"
start_x
make_spares

for f in lodcervena.bmp lodzelena.bmp ostrov1.bmp alpha1.bmp menu.bmp panel.bmp; do
    case_ $f missing "is missing"
    case_ $f empty "is empty"
    case_ $f cut_half "is truncated: * bytes, * ends at *"
    case_ $f cut_tail "is truncated: * bytes, * ends at *"
    case_ $f text "not a BMP picture"
    case_ $f "other mulaw.wav" "not a BMP picture"
    case_ $f pipe "is a named pipe, not a file"
done
# The panel may be any size up to the screen right of where it is drawn;
# every other picture has one.
case_ lodcervena.bmp picture "is 200 x 96, expected 100 x 100"
case_ lodzelena.bmp picture "is 200 x 96, expected 100 x 100"
case_ ostrov1.bmp picture "is 200 x 96, expected 2100 x 1900"
case_ alpha1.bmp picture "is 200 x 96, expected 2100 x 1900"
case_ menu.bmp picture "is 200 x 96, expected 1024 x 768"
case_ panel.bmp "bmp 26000 26000 24 0 54 40 2028000054" "is 26000 x 26000, larger than the 612 x 768 it is drawn in"
case_ lodcervena.bmp folder "is a folder, not a file"
case_ panel.bmp device "is a character device, not a file"
case_ menu.bmp loop "cannot be opened: Too many levels of symbolic links"
case_ lodcervena.bmp "bmp 100 100 24 1 54 40 30054" "is compressed (RLE8, code 1) at 24 bits a pixel, which that compression cannot be"
case_ alpha1.bmp "bmp 2100 1900 8 1 1078 40 20000" "has RLE pixels that end without an end marker"
case_ menu.bmp "bmp 1024 768 24 0 78 64 2359374" "has a 64-byte OS/2 2.x BMP header, which the game cannot read"
case_ ostrov1.bmp "bmp 2100 1900 12 0 54 40 6000054" "is 12-bit, expected 1, 4, 8, 16, 24 or 32-bit"
case_ lodcervena.bmp "bmp 1431655766 1 24 0 54 40 4294967352" "is 1431655766 x 1, expected 100 x 100"
case_ panel.bmp "bmp 1431655766 1 24 0 54 40 4294967352" "is 1431655766 x 1, larger than the 612 x 768 it is drawn in"
case_ lodcervena.bmp "bmp 100 -50 24 0 54 40 15054" "is 100 x 50, expected 100 x 100"
case_ lodcervena.bmp "bmp 100 100 24 0 0 40 30000" "has its pixels at byte 0, inside its 54 bytes of headers"
case_ panel.bmp "bmp 200 96 24 0 2000000000 40 2000057654" "has its pixels at byte 2000000000, past its headers and the largest palette (1078 bytes)"
case_ alpha1.bmp "bmp 2100 1900 24 0 54 40 11970053" "is truncated: 11970053 bytes, its pixel data ends at 11970054"

for f in sounds/dray.wav sounds/spring.wav main.wav; do
    case_ $f missing "is missing"
    case_ $f empty "is empty"
    case_ $f cut_head "is truncated: * bytes, * ends at *"
    case_ $f text "not a WAV sound"
    case_ $f picture "not a WAV sound"
    case_ $f "other mulaw.wav" "is mu-law sound (format 0x7), not PCM or float"
    case_ $f "other adpcm.wav" "is IMA ADPCM sound (format 0x11), not PCM or float"
    case_ $f pipe "is a named pipe, not a file"
done
case_ sounds/spring.wav folder "is a folder, not a file"
case_ main.wav device "is a character device, not a file"
case_ main.wav "riff 'fmt :14:$(pcm 1 44100 16)' data:100:" "has a format chunk of 14 bytes, shorter than the 16 of PCM"
case_ sounds/dray.wav "riff data:100: '$fmt16'" "has its sound data before its format chunk"
case_ sounds/spring.wav "riff 'fmt :16:$(pcm 0 44100 16)' data:100:" "has 0 channels, expected 1 to 8"
case_ main.wav "riff '$fmt16' '$fmt16' data:100:" "has two format chunks"
case_ sounds/dray.wav "riff '$fmt16' LIST:7:abcdefg" "has no sound data chunk"
# A sound of 2 GB in a sparse file, refused from its header with none of it
# read; a RIFF length shorter than its chunks.
case_ main.wav huge_wav "lasts 22675 s, longer than the 300 s it may"
case_ sounds/dray.wav short_riff "has a chunk of 100 bytes at byte 36, past the end of its RIFF data (58 bytes)"

f=airstream.ttf
case_ $f missing "is missing"
case_ $f empty "is empty"
case_ $f cut_half "is truncated: * bytes, * ends at *"
case_ $f cut_tail "is truncated: * bytes, * ends at *"
case_ $f text "not a font FreeType can open"
case_ $f picture "not a font FreeType can open"
case_ $f "other fixed.bdf" "is a bitmap font without outlines, so it cannot be drawn anti-aliased at the game's sizes"
case_ $f pipe "is a named pipe, not a file"
case_ $f folder "is a folder, not a file"
case_ $f huge "is 2147483648 bytes, more than a font of 256 MB"
case_ $f upem "has damaged metrics: ascender *, descender * for an em of 16384 units"

# No X server at all: Allegro or the window is the cause.
(cd "$WORK/data" && DISPLAY= timeout -k 5 10 "$GAME" >"$OUT/stdout" 2>"$OUT/stderr")
status=$?
[ "$status" -eq 1 ] || fail "no screen: exit status $status"
[ "$(wc -l <"$OUT/stderr")" -eq 1 ] || fail "no screen: stderr is not one line"
grep -qE "^tavuna: (Allegro cannot start: .+|1024 x 768 picture: .+)$" "$OUT/stderr" || fail "no screen: stderr names no cause"
echo "ok: no screen: $(cat "$OUT/stderr")"
echo "startup_failures passed"
