#!/bin/bash
# Tries the README on bare Debian 12 roots (debootstrap --variant=minbase
# bookworm: no make, no compiler, no git), each a fresh copy of a pristine
# root kept between runs, with a clean clone of this repository:
#   test     as root: ./test (every test), then make deb;
#   play     as a user with sudo: ./play, the main menu seen under Xvfb, "Exit";
#   package  the package from "test" installed with apt-get, tavuna started
#            from / by the desktop entry's command, "Exit", then apt-get purge
#            leaves no file of the package behind.
# Usage: scripts/bare-debian.sh [test] [play] [package]   (all three by default)
# Runs as root on a Debian host with debootstrap, Xvfb, xdotool, ImageMagick
# and git, and reaches the Debian archive.  Not part of make test: it takes
# half an hour and downloads the packages.
#   TAVUNA_BARE_CACHE   the pristine root and downloaded packages (/var/cache/tavuna-bare)
#   TAVUNA_BARE_MIRROR  the Debian mirror (http://deb.debian.org/debian)
#   TAVUNA_BARE_OUT     logs, screenshots and the built package (build-bare/)
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
cache=${TAVUNA_BARE_CACHE:-/var/cache/tavuna-bare}
mirror=${TAVUNA_BARE_MIRROR:-http://deb.debian.org/debian}
out=${TAVUNA_BARE_OUT:-$src/build-bare}
stages=${*:-test play package}
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games

[ "$(id -u)" -eq 0 ] || { echo "bare-debian: run as root (debootstrap, chroot, mounts)" >&2; exit 1; }
for p in debootstrap xvfb xdotool imagemagick git; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" >/dev/null
done
mkdir -p "$out" "$cache/archives/partial"
work=$(mktemp -d /var/tmp/tavuna-bare.XXXXXX)
mounts=""
xvfb=""

say() { echo "bare-debian: $*"; }
fail() { echo "bare-debian: FAIL: $*" >&2; exit 1; }

# Unmounts in reverse order; the roots are only removed once nothing of the
# host is mounted inside them any more.
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    for m in $mounts; do umount "$m" 2>/dev/null || umount -l "$m"; done
    if grep -q " $work/" /proc/mounts; then
        echo "bare-debian: still mounted under $work, left in place" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT

pristine() {
    [ -d "$cache/pristine" ] && return 0
    say "debootstrap --variant=minbase bookworm into $cache/pristine"
    rm -rf --one-file-system "$cache/pristine.tmp"
    debootstrap --variant=minbase bookworm "$cache/pristine.tmp" "$mirror" >"$out/debootstrap.log" 2>&1 ||
        fail "debootstrap, see $out/debootstrap.log"
    mv "$cache/pristine.tmp" "$cache/pristine"
}

bind() {
    mkdir -p "$2"
    mount --bind "$1" "$2"
    mounts="$2 $mounts"
}

# new_root NAME: a fresh copy of the pristine root with what the tests
# need mounted, and the downloaded packages shared between runs.
new_root() {
    root=$work/$1
    cp -a "$cache/pristine" "$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc" && mounts="$root/proc $mounts"
    mount -t sysfs sys "$root/sys" && mounts="$root/sys $mounts"
    bind /dev "$root/dev"
    bind /dev/pts "$root/dev/pts"
    bind /dev/shm "$root/dev/shm"
    bind "$cache/archives" "$root/var/cache/apt/archives"
    say "$1: fresh root $root"
}

# in_root COMMAND...: runs as root inside the current root, with a plain
# environment.
in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH="$path" LANG=C.UTF-8 "$@" </dev/null; }

# as_player COMMAND: a shell command as the user "player" inside the root.
as_player() {
    chroot "$root" /usr/sbin/runuser -u player -- /usr/bin/env -i HOME=/home/player \
        PATH="$path" LANG=C.UTF-8 DISPLAY="${DISPLAY:-}" /bin/sh -c "$1" </dev/null
}

add_player() { in_root useradd -m -s /bin/bash player; }

# The clean clone: only what is committed.
clone_into() {
    git clone -q "$src" "$root$1"
    say "clone of $(git -C "$root$1" log -1 --format='%h %s')"
}

# An X server on the host; the roots reach it through its socket.
start_x() {
    exec 9<> <(:)
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    local n=""
    read -r -t 10 n <&9 || fail "no X server"
    exec 9<&-
    export DISPLAY=":$n"
    bind /tmp/.X11-unix "$root/tmp/.X11-unix"
}

# wait_menu PID LOG SECONDS NAME: waits for the game's window, then checks
# that the main menu lights "Play" under the pointer and keeps a screenshot.
wait_menu() {
    local t=0
    until xdotool search --name . >/dev/null 2>&1; do
        kill -0 "$1" 2>/dev/null || { tail -20 "$2"; fail "$4: ended before a window showed"; }
        [ "$t" -ge "$3" ] && { tail -20 "$2"; fail "$4: no window after $3 s"; }
        sleep 1
        t=$((t + 1))
    done
    sleep 2
    xdotool mousemove 211 620
    sleep 0.5
    import -window root "$out/$4-menu.png"
    local white
    white=$(convert "$out/$4-menu.png" -crop 95x68+163+589 +repage -format %c histogram:info:- |
        awk 'tolower($0) ~ /#ffffff/ { n = $1 + 0 } END { print n + 0 }')
    [ "$white" -gt 200 ] || fail "$4: no main menu with \"Play\" lit (see $out/$4-menu.png)"
    say "$4: main menu shown after ${t} s, \"Play\" lit under the pointer ($out/$4-menu.png)"
}

# click_exit PID: "Exit" on the main menu; waits for the game to end and
# sets STATUS.
click_exit() {
    xdotool mousemove 707 620
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    local t=0
    while kill -0 "$1" 2>/dev/null; do
        [ "$t" -ge 30 ] && fail "the game did not end after \"Exit\""
        sleep 1
        t=$((t + 1))
    done
    STATUS=0
    wait "$1" || STATUS=$?
}

stage_test() {
    new_root test
    clone_into /root/tavuna
    say "test: as root, ./test (log: $out/test.log)"
    local start=$SECONDS
    in_root sh -c 'cd /root/tavuna && ./test' >"$out/test.log" 2>&1 || {
        tail -40 "$out/test.log"
        fail "test: ./test failed"
    }
    say "test: ./test passed in $((SECONDS - start)) s: $(grep -E 'tests passed|tests failed' "$out/test.log")"
    start=$SECONDS
    in_root sh -c 'cd /root/tavuna && make deb' >"$out/deb.log" 2>&1 || {
        tail -40 "$out/deb.log"
        fail "test: make deb failed"
    }
    mkdir -p "$out/deb"
    rm -f "$out"/deb/tavuna_*
    cp "$root"/root/tavuna/build-deb/tavuna_* "$out/deb/"
    say "test: make deb built $(cd "$out/deb" && ls tavuna_*.deb) in $((SECONDS - start)) s"
}

stage_play() {
    new_root play
    in_root apt-get update -q >"$out/play-sudo.log" 2>&1
    in_root apt-get install -y -q sudo >>"$out/play-sudo.log" 2>&1 || fail "play: installing sudo"
    add_player
    echo 'player ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/player"
    chmod 0440 "$root/etc/sudoers.d/player"
    clone_into /home/player/tavuna
    in_root chown -R player:player /home/player/tavuna
    start_x
    say "play: as player, ./play (log: $out/play.log)"
    local start=$SECONDS
    as_player 'cd ~/tavuna && ./play' >"$out/play.log" 2>&1 &
    local pid=$!
    wait_menu $pid "$out/play.log" 1800 play
    say "play: set-up and build took $((SECONDS - start)) s"
    click_exit $pid
    [ "$STATUS" -eq 0 ] || { tail -20 "$out/play.log"; fail "play: status $STATUS"; }
    [ "$(tail -c 13 "$out/play.log")" = "smrt blenderu" ] || fail "play: the log does not end in \"smrt blenderu\""
    say "play: \"Exit\" ended it with status 0 and \"smrt blenderu\""
    kill "$xvfb"
    xvfb=""
}

# Every file on the root's own file system, but apt's lists and caches.
files_of_root() {
    in_root find / -xdev \( -path /var/lib/apt/lists -o -path /var/cache -o -path /tmp \) -prune -o -print | sort
}

stage_package() {
    local deb
    deb=$(cd "$out/deb" && ls tavuna_*.deb) || fail "package: no package in $out/deb (run the test stage)"
    new_root package
    cp "$out/deb/$deb" "$root/tmp/"
    in_root apt-get update -q >"$out/package.log" 2>&1
    add_player
    files_of_root >"$out/files-before"
    in_root sh -c "cd /tmp && apt-get install -y -q ./$deb" >>"$out/package.log" 2>&1 || {
        tail -20 "$out/package.log"
        fail "package: apt-get install ./$deb"
    }
    say "package: apt-get install ./$deb: $(grep -E '^[0-9]+ upgraded' "$out/package.log")"
    in_root dpkg -L tavuna | grep -vx '/\.' >"$out/package-files"
    local exec
    exec=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/tavuna.desktop")
    say "package: the desktop entry runs '$exec'; starting it from / as player"
    start_x
    as_player "cd / && exec $exec" >"$out/package-stdout" 2>"$out/package-stderr" &
    local pid=$!
    wait_menu $pid "$out/package-stderr" 30 package
    click_exit $pid
    [ "$STATUS" -eq 0 ] || { cat "$out/package-stderr"; fail "package: status $STATUS"; }
    [ "$(cat "$out/package-stdout")" = "smrt blenderu" ] || fail "package: stdout was '$(cat "$out/package-stdout")'"
    [ -s "$out/package-stderr" ] && { cat "$out/package-stderr"; fail "package: the game wrote to stderr"; }
    say "package: \"Exit\" ended it with status 0 and \"smrt blenderu\" on stdout"
    kill "$xvfb"
    xvfb=""

    in_root apt-get purge -y -q tavuna >>"$out/package.log" 2>&1 || fail "package: apt-get purge tavuna"
    files_of_root >"$out/files-after"
    # What the package owned and was not a folder another package keeps.
    local left=0 f
    while read -r f; do
        [ -e "$root$f" ] || [ -L "$root$f" ] || continue
        [ -d "$root$f" ] && [ ! -L "$root$f" ] && in_root dpkg -S "$f" >/dev/null 2>&1 && continue
        echo "left behind: $f"
        left=$((left + 1))
    done <"$out/package-files"
    # New since before the install: the dependencies' files, nothing of ours.
    comm -13 "$out/files-before" "$out/files-after" >"$out/files-new"
    grep -i tavuna "$out/files-new" && left=$((left + 1))
    [ "$left" -eq 0 ] || fail "package: apt-get purge left files of the package"
    say "package: apt-get purge tavuna: none of its $(wc -l <"$out/package-files") paths left; \
$(wc -l <"$out/files-new") new paths are its dependencies', none named tavuna"
}

pristine
for stage in $stages; do
    case $stage in
        test | play | package) "stage_$stage" ;;
        *) fail "no stage $stage (test, play, package)" ;;
    esac
done
say "passed: $stages"
