#!/bin/bash
# The package built a second time, elsewhere and otherwise, comes out
# bit-identical to the package test's build: from a source copy at another,
# longer path, with the clock 400 days on (faketime) and another umask.
# Where a package differs, the members that differ are listed.
# Usage: reproducible.sh <source dir> <the package test's output dir>
set -u
SRC=$1
FIRST=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

ls "$FIRST"/tavuna_*.deb >/dev/null 2>&1 || fail "no package in $FIRST (the package test builds it)"
# build-deb.sh copies the source into a folder of its own under TMPDIR.
export TMPDIR=$WORK/a/folder/deeper/and/longer/than/the/first
mkdir -p "$TMPDIR"
if [ "$(umask)" = 0077 ]; then mask=0022; else mask=0077; fi
(umask $mask && JOBS=2 faketime -f +400d "$SRC/scripts/build-deb.sh" "$WORK/second") >"$WORK/build.log" 2>&1 || {
    tail -40 "$WORK/build.log" >&2
    fail "the second build failed"
}
echo "second build: from $TMPDIR, umask $mask, $(sed -n 's/^Build-Date: //p' "$WORK"/second/*.buildinfo)"

# differences A B: what differs between two packages, member by member: the
# control fields, the files' modes, owners, sizes and times, then contents.
differences() {
    diff <(dpkg-deb -I "$1") <(dpkg-deb -I "$2")
    diff <(dpkg-deb -c "$1") <(dpkg-deb -c "$2")
    rm -rf "$WORK/x" && mkdir -p "$WORK/x/1" "$WORK/x/2"
    dpkg-deb -R "$1" "$WORK/x/1" && dpkg-deb -R "$2" "$WORK/x/2"
    diff -rq --no-dereference "$WORK/x/1" "$WORK/x/2"
}

differ=0
for a in "$FIRST"/*.deb; do
    b=$WORK/second/$(basename "$a")
    [ -f "$b" ] || fail "the second build made no $(basename "$a")"
    if cmp -s "$a" "$b"; then
        echo "identical: $(basename "$a") ($(sha256sum <"$a" | cut -c1-16)...)"
    else
        echo "DIFFERENT: $(basename "$a")"
        differences "$a" "$b" | sed 's/^/    /'
        differ=1
    fi
done
[ "$differ" -eq 0 ] || fail "two builds of the same source differ"
echo "package_reproducible passed"
