#!/bin/sh
# Installs the Debian packages the build, the game and the tests need.
# Runs apt-get update once and only when something is missing; never reinstalls.
set -eu

PACKAGES="g++ cmake make pkg-config liballegro4-dev libfreetype-dev libgtest-dev \
pulseaudio pulseaudio-utils libasound2-plugins pipewire wireplumber pipewire-pulse dbus-daemon \
xvfb xdotool imagemagick sox ffmpeg python3-pil fonts-noto-cjk libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxrender-dev libxdamage-dev libxtst-dev x11-utils x11-xserver-utils xauth fonts-yanone-kaffeesatz clang libclang-rt-dev \
build-essential debhelper lintian desktop-file-utils appstream \
xserver-xorg-core xserver-xorg-video-dummy dbus-daemon xfwm4 tint2 openbox i3-wm mutter \
faketime debootstrap strace"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

# PipeWire's ALSA plugin, for the sound test on PipeWire: Debian's
# pipewire-alsa conflicts with pulseaudio, which the same test needs, so
# its package is only unpacked and the two plugin files kept here.
PLUGINS=/usr/local/lib/tavuna/alsa-lib
need_plugin=""
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so "$PLUGINS/libasound_module_pcm_pipewire.so" \
    >/dev/null 2>&1 || need_plugin=yes

[ -z "$missing" ] && [ -z "$need_plugin" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

$SUDO apt-get update -q
if [ -n "$missing" ]; then
    echo "installing:$missing"
    # sudo clears the environment, so the front end is set behind it.
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
if [ -n "$need_plugin" ]; then
    echo "unpacking PipeWire's ALSA plugin into $PLUGINS"
    tmp=$(mktemp -d)
    (cd "$tmp" && apt-get download -q pipewire-alsa && dpkg-deb -x pipewire-alsa_*.deb root)
    $SUDO mkdir -p "$PLUGINS"
    $SUDO cp "$tmp"/root/usr/lib/*/alsa-lib/libasound_module_*_pipewire.so "$PLUGINS/"
    rm -rf "$tmp"
fi
