#!/bin/bash
# The Debian package built by scripts/build-deb.sh: lintian finds no error
# and no warning, the desktop entry and the AppStream metainfo validate, the
# package holds exactly the files of files.txt, the game is hardened and the
# font is a link to the one fonts-yanone-kaffeesatz installs.  The package
# stays in the output folder for the reproducibility and autopkgtest tests.
# Usage: deb.sh <source dir> <output dir>
set -u
SRC=$1
OUTDIR=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# lintian leaves files of its own in the temporary folder: this run's.
export TMPDIR=$WORK/tmp
mkdir "$TMPDIR"

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$OUTDIR"
JOBS=2 "$SRC/scripts/build-deb.sh" "$OUTDIR" >"$WORK/build.log" 2>&1 || {
    tail -40 "$WORK/build.log" >&2
    fail "the package does not build"
}
deb=$(ls "$OUTDIR"/tavuna_*.deb)
changes=$(ls "$OUTDIR"/tavuna_*.changes)

lintian --display-info --pedantic "$changes" >"$WORK/lintian" 2>&1
sed 's/^/lintian: /' "$WORK/lintian"
# Debian 13's lintian passes on appstream 1.0's warning of the missing
# homepage (below) as appstream-metadata-validation-failed: the metainfo's
# own validation then allows that one warning and nothing else.
grep -E '^[EW]: ' "$WORK/lintian" | grep -v ': appstream-metadata-validation-failed ' &&
    fail "lintian reports errors or warnings"

root=$WORK/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/tavuna.desktop" || fail "desktop entry not valid"
# appstream 1.0 (Debian 13) warns of a missing homepage, which a build with
# no public home (TAVUNA_HOMEPAGE empty) rightly leaves out; nothing else may
# be warned of.  appstream 0.16 (Debian 12) says nothing of it.
meta=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$meta" >"$WORK/appstream" 2>&1
sed 's/^/appstream: /' "$WORK/appstream"
grep -E '^[EW]: ' "$WORK/appstream" | grep -v ': url-homepage-missing$' && fail "metainfo not valid"

# No address made up for a home the project does not have.
fields=$(dpkg-deb -f "$deb" Section Depends Homepage)
grep -q "^Homepage:" <<<"$fields" && fail "a homepage without a public home: $fields"
grep -E "https?://" "$meta" && fail "an address in the metainfo without a public home"
grep "^Source:" "$root/usr/share/doc/tavuna/copyright" && fail "a source address without a public home"
grep -qx "Section: games" <<<"$fields" || fail "not in section games: $fields"
grep -q "fonts-yanone-kaffeesatz" <<<"$fields" || fail "does not depend on the font's package: $fields"

# Every path, links with their targets, against the list.
(cd "$root" && find . -mindepth 1 \( -type l -printf '%P -> %l\n' -o -printf '%P\n' \) | LC_ALL=C sort) >"$WORK/files"
LC_ALL=C sort "$(dirname "$0")/files.txt" | diff -u - "$WORK/files" || fail "the package's files differ from files.txt"

[ -x "$root/usr/games/tavuna" ] || fail "the command is not executable"
link=$root/usr/share/games/tavuna/airstream.ttf
[ "$(readlink -m "/usr/share/games/tavuna/$(readlink "$link")")" = \
  /usr/share/fonts/opentype/yanone-kaffeesatz/YanoneKaffeesatz-Bold.otf ] || fail "the font link points elsewhere"

# Hardened: position independent, read-only relocations bound at once,
# fortified calls.
game=$root/usr/lib/games/tavuna/tavuna
readelf -h "$game" | grep -q 'DYN' || fail "the game is not position independent"
readelf -lW "$game" | grep -q GNU_RELRO || fail "no read-only relocations"
readelf -dW "$game" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "relocations not bound at start"
readelf -sW --dyn-syms "$game" | grep -q '_chk@' || fail "no fortified calls"
echo "package_deb passed: $(basename "$deb")"
