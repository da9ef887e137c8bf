#!/bin/sh
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), makes a small seed corpus and fuzzes for a
# bounded time; a finding is copied to $FUZZ_ARTIFACTS (default: the
# current folder).  Fails when the fuzzer finds a crash, a leak or a hang.
# Reports the slowest input of the run and its time (under the sanitizers,
# several times what the game's build takes), kept as slowest-$target in
# $FUZZ_ARTIFACTS when that is set.
#
#   fuzz/run.sh alfont|data [seconds] [corpus-dir]
# alfont: the text layer on any font bytes; data: the game's checks of its
# BMP and WAV files and fonts, and the loading of what they accept.
# Exits 77 (skipped) when clang or libFuzzer is not installed.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
target=${1:-alfont}
seconds=${2:-30}
artifacts=${FUZZ_ARTIFACTS:-$(pwd)}
work=$(mktemp -d "${TMPDIR:-/tmp}/$target-fuzz.XXXXXX")
corpus=${3:-$work/corpus}
trap 'rm -rf "$work"' EXIT
case $target in
alfont) sources="$here/alfont_fuzz.cpp $root/text/alfont.cpp"; max_len= ;;
# Built headers need few bytes; the pixels and samples repeat what is left.
data) sources="$here/data_fuzz.cpp $root/files/datafile.cpp $root/files/pictures.cpp $root/files/sounds.cpp $root/files/fonts.cpp $root/text/alfont.cpp"; max_len=-max_len=8192 ;;
*) echo "unknown fuzz target $target"; exit 2 ;;
esac

command -v clang++ >/dev/null 2>&1 || { echo "clang++ not installed: skipped"; exit 77; }

# shellcheck disable=SC2046
if ! clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$root/text" -I"$root/files" $(pkg-config --cflags allegro freetype2) \
        $sources $(pkg-config --libs allegro freetype2) -o "$work/fuzz" 2>"$work/build.log"; then
    if grep -q "libclang_rt.fuzzer\|fsanitize=fuzzer" "$work/build.log"; then
        echo "libFuzzer not installed: skipped"; exit 77
    fi
    cat "$work/build.log"; exit 1
fi

mkdir -p "$corpus"
# Seeds of the data target: a kind byte (0 raw BMP, 1 raw WAV, 2 BMP and
# 3 WAV built from the bytes that follow), then the bytes.
data_seeds() {
    printf '\002' >"$corpus/bmp"
    printf '\002\000\000\000\000\017\007\000' >"$corpus/bmp_small"
    printf '\002\003\000\000\000\143\143\000' >"$corpus/os2"
    printf '\003' >"$corpus/wav"
    printf '\003\001\000\000\001\001\000\000\000\020\000' >"$corpus/wav_stereo"
    printf '\005\003\001\000\000\004' >"$corpus/ttc"
    printf '\005\377\002\020\000\360\377\377' >"$corpus/ttc_shared"
    printf 'RIFF\044\000\000\000WAVEfmt \020\000\000\000\001\000\001\000\021\053\000\000\042\126\000\000\002\000\020\000data\000\000\000\000' >"$work/tiny.wav"
    { printf '\001'; cat "$work/tiny.wav"; } >"$corpus/raw_wav"
}

# Seeds of the text target: a text length byte, the text, then a font.
seed() { # name text font-file [bytes]
    { printf '%b' "\\0$(printf '%o' "${#2}")"; printf '%s' "$2"
      if [ -n "${4:-}" ]; then head -c "$4" "$3"; else cat "$3"; fi; } >"$corpus/$1"
}
alfont_seeds() {
cat >"$work/tiny.bdf" <<'BDF'
STARTFONT 2.1
FONT -test-tiny-medium-r-normal--10-100-75-75-c-60-iso10646-1
SIZE 10 75 75
FONTBOUNDINGBOX 6 10 0 -2
STARTPROPERTIES 5
PIXEL_SIZE 10
FONT_ASCENT 8
FONT_DESCENT 2
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 2
STARTCHAR space
ENCODING 32
SWIDTH 600 0
DWIDTH 6 0
BBX 1 1 0 0
BITMAP
00
ENDCHAR
STARTCHAR A
ENCODING 65
SWIDTH 600 0
DWIDTH 6 0
BBX 4 6 1 0
BITMAP
F0
90
F0
90
90
90
ENDCHAR
ENDFONT
BDF
yanone=/usr/share/fonts/opentype/yanone-kaffeesatz/YanoneKaffeesatz-Bold.otf
seed bdf "A A" "$work/tiny.bdf"
seed bdf_cut "AAA" "$work/tiny.bdf" 400
if [ -f "$yanone" ]; then
    seed yanone "Tavuna 1:05" "$yanone"
    seed yanone_cut "Carrier" "$yanone" 3000
fi
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$dejavu" ] && seed dejavu "Practice" "$dejavu"
}

${target}_seeds

cd "$work" || exit 1
TMPDIR=$work FUZZ_SLOWEST=$work/slowest ./fuzz $max_len -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$corpus" >"$work/fuzz.log" 2>&1
status=$?
tail -n 25 "$work/fuzz.log"
[ -n "${FUZZ_ARTIFACTS:-}" ] && [ -f "$work/slowest" ] && cp "$work/slowest" "$FUZZ_ARTIFACTS/slowest-$target"
if [ "$status" -ne 0 ]; then
    for a in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
        [ -f "$a" ] && cp "$a" "$artifacts/" && echo "kept $(basename "$a")"
    done
    exit 1
fi
exit 0
