#!/bin/bash
# `cmake --install` into a fresh prefix gives the launcher, the game, its
# data, a desktop entry, metainfo, icons and the manual page; the installed
# launcher, started from elsewhere, runs a race through to the exit line.
. "$(dirname "$0")/lib.sh" "$@"

BUILD=$(dirname "$GAME")
PREFIX=$(mktemp -d)
trap 'cleanup; rm -rf "$PREFIX"' EXIT

cmake --install "$BUILD" --prefix "$PREFIX" >"$OUT/install.log" 2>&1 || {
    cat "$OUT/install.log" >&2
    fail "cmake --install"
}

[ -x "$PREFIX/bin/tavuna" ] || fail "no launcher bin/tavuna"
[ -x "$PREFIX/libexec/tavuna/tavuna" ] || fail "no game libexec/tavuna/tavuna"
for f in airstream.ttf lodcervena.bmp lodzelena.bmp ostrov1.bmp alpha1.bmp menu.bmp panel.bmp \
    sounds/dray.wav sounds/spring.wav main.wav; do
    cmp -s "$DATA/$f" "$PREFIX/share/tavuna/$f" || fail "data file $f not installed as built"
done
[ -e "$PREFIX/share/tavuna/.stamp" ] && fail "the build's stamp file was installed"
desktop=$PREFIX/share/applications/tavuna.desktop
grep -qx "Exec=tavuna" "$desktop" || fail "desktop entry does not start tavuna"
grep -qx "Icon=tavuna" "$desktop" || fail "desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop entry not valid"
fi
for size in 16 32 48 64 128 256; do
    icon=$PREFIX/share/icons/hicolor/${size}x$size/apps/tavuna.png
    identify -format '%m %wx%h' "$icon" | grep -qx "PNG ${size}x$size" || fail "icon is not a $size x $size PNG"
done
grep -q '<svg' "$PREFIX/share/icons/hicolor/scalable/apps/tavuna.svg" || fail "no scalable icon"
grep -q '<id>io.github.tavuna.Tavuna</id>' "$PREFIX/share/metainfo/io.github.tavuna.Tavuna.metainfo.xml" ||
    fail "no AppStream metainfo"
grep -q '^\.TH TAVUNA 6' "$PREFIX/share/man/man6/tavuna.6" || fail "no manual page tavuna(6)"

# The launcher is found through PATH and started from a folder without data,
# so it must find the game and its data on its own.
GAME=tavuna
DATA=$(mktemp -d)
export PATH="$PREFIX/bin:$PATH"
start_x
start_game
enter_race Practice
key_hold Up 1
shot installed_race
key_hold Escape 0.3
wait_game 100
expect_exit_line
rmdir "$DATA"
echo "install passed"
