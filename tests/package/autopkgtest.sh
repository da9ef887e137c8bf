#!/bin/bash
# The package's own tests (debian/tests) run as Debian runs them: autopkgtest
# with its null runner inside a fresh debootstrap root of the release, the
# package test's package installed there (scripts/bare-debian.sh
# autopkgtest).  It needs root, for debootstrap and chroot, and the Debian
# archive; without root it is skipped.
# Usage: autopkgtest.sh <source dir> <the package test's output dir> <release> <log dir>
set -u
[ "$(id -u)" -eq 0 ] || { echo "skipped: a root of its own needs root (debootstrap, chroot)"; exit 77; }
deb=$(ls "$2"/tavuna_*.deb 2>/dev/null) || { echo "FAIL: no package in $2 (the package test builds it)" >&2; exit 1; }
TAVUNA_BARE_SUITE=$3 TAVUNA_BARE_DEB=$deb TAVUNA_BARE_OUT=$4 exec "$1/scripts/bare-debian.sh" autopkgtest
