#!/bin/sh
# Installs the Debian packages the build, the game and the tests need.
# Runs apt-get update once and only when something is missing; never reinstalls.
set -eu

PACKAGES="g++ cmake make pkg-config liballegro4-dev libfreetype-dev libgtest-dev \
pulseaudio pulseaudio-utils libasound2-plugins \
xvfb xdotool imagemagick sox ffmpeg python3-pil fonts-noto-cjk libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxrender-dev libxdamage-dev libxtst-dev x11-utils x11-xserver-utils xauth fonts-yanone-kaffeesatz clang libclang-rt-dev \
build-essential debhelper lintian desktop-file-utils appstream \
xserver-xorg-core xserver-xorg-video-dummy dbus-daemon xfwm4 tint2 openbox i3-wm mutter \
faketime debootstrap"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

echo "installing:$missing"
$SUDO apt-get update -q
# sudo clears the environment, so the front end is set behind it.
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
