#!/bin/sh
# Builds the Debian package (dpkg-buildpackage -us -uc -b) in a private copy
# of the source tree, so the tree and its build folders stay as they are.
# The .debs (the game and its debug symbols), .buildinfo and .changes land in the folder given, build-deb/ by
# default.  JOBS sets the parallel jobs (all cores by default).
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree as it stands, without version control, builds and the leftovers
# of a package built in place.
mkdir "$work/tavuna"
tar -C "$src" --exclude=./.git --exclude='./build*' --exclude='./obj-*' \
    --exclude=./debian/tavuna --exclude=./debian/.debhelper -cf - . | tar -C "$work/tavuna" -xf -
(cd "$work/tavuna" && dpkg-buildpackage -us -uc -b -j"${JOBS:-$(nproc)}")

rm -f "$out"/tavuna_* "$out"/tavuna-dbgsym_*
cp "$work"/tavuna_* "$work"/tavuna-dbgsym_* "$out"/
ls "$out"/tavuna_* "$out"/tavuna-dbgsym_*
