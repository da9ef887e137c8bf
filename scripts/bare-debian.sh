#!/bin/bash
# Tries the README on bare Debian 12 or 13 roots (debootstrap
# --variant=minbase bookworm or trixie: no make, no compiler, no git), each a
# fresh copy of the release's pristine root kept between runs, with a clean
# clone of this repository:
#   test     as root: ./test (every test), then make deb;
#   play     as a user with sudo: ./play, the main menu seen under Xvfb, "Exit";
#   package  the package from "test" (or TAVUNA_BARE_DEB's, built on another
#            release) installed with apt-get, tavuna started from / by the
#            desktop entry's command, "Exit", then apt-get purge leaves no
#            file of the package behind;
#   autopkgtest  the package's own tests (debian/tests) as Debian runs them:
#            autopkgtest with its null runner inside the root, the package
#            from "test" (or TAVUNA_BARE_DEB's) installed by it, the tests
#            from the tree as it stands, run as an ordinary user.
# Usage: scripts/bare-debian.sh [test] [play] [package] [autopkgtest]
#   (the first three by default: the package test runs the last one in
#   make test, and so in the test stage)
# Runs as root on a Debian host and reaches the Debian archive; installs
# debootstrap, and for the first three stages Xvfb, xdotool, ImageMagick and
# git, when missing.  The first three are not part of make test: they take
# half an hour and download the packages.  Runs of one release wait for each
# other: they share its pristine root and downloads.
#   TAVUNA_BARE_SUITE   the release: bookworm (Debian 12, the default) or trixie (13)
#   TAVUNA_BARE_CACHE   the pristine roots and downloaded packages, a folder
#                       each release (/var/cache/tavuna-bare)
#   TAVUNA_BARE_MIRROR  the Debian mirror (http://deb.debian.org/debian)
#   TAVUNA_BARE_OUT     logs, screenshots and the built package (build-bare/SUITE/)
#   TAVUNA_BARE_DEB     the package the package stage installs (the test
#                       stage's by default)
set -u

src=$(cd "$(dirname "$0")/.." && pwd)
suite=${TAVUNA_BARE_SUITE:-bookworm}
cache=${TAVUNA_BARE_CACHE:-/var/cache/tavuna-bare}/$suite
mirror=${TAVUNA_BARE_MIRROR:-http://deb.debian.org/debian}
out=${TAVUNA_BARE_OUT:-$src/build-bare/$suite}
stages=${*:-test play package}
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games

[ "$(id -u)" -eq 0 ] || { echo "bare-debian: run as root (debootstrap, chroot, mounts)" >&2; exit 1; }
need=debootstrap
case " $stages " in *" test "* | *" play "*) need="$need git" ;; esac
case " $stages " in *" play "* | *" package "*) need="$need xvfb xdotool imagemagick" ;; esac
for p in $need; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" >/dev/null
done

# The end-to-end tests' X server, clicks, screenshots and exit checks; the
# game is not theirs but the one started in a root.
. "$src/tests/e2e/lib.sh" none none "$out"
mkdir -p "$cache/archives/partial"
exec 8>"$cache/lock"
flock 8
work=$(mktemp -d /var/tmp/tavuna-bare.XXXXXX)
mounts=""

say() { echo "bare-debian ($suite): $*"; }

# Unmounts in reverse order; the roots are only removed once nothing of the
# host is mounted inside them any more.
remove_roots() {
    for m in $mounts; do umount "$m" 2>/dev/null || umount -l "$m"; done
    if grep -q " $work/" /proc/mounts; then
        echo "bare-debian: still mounted under $work, left in place" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap 'cleanup; remove_roots' EXIT

pristine() {
    [ -d "$cache/pristine" ] && return 0
    say "debootstrap --variant=minbase $suite into $cache/pristine"
    rm -rf --one-file-system "$cache/pristine.tmp"
    debootstrap --variant=minbase "$suite" "$cache/pristine.tmp" "$mirror" >"$out/debootstrap.log" 2>&1 ||
        fail "debootstrap, see $out/debootstrap.log"
    mv "$cache/pristine.tmp" "$cache/pristine" || fail "keeping the pristine root"
}

# mount_in OPTIONS... FOLDER
mount_in() {
    local dir=${*: -1}
    mkdir -p "$dir" && mount "$@" || fail "mount $*"
    mounts="$dir $mounts"
}

# new_root NAME: a fresh copy of the pristine root with what the tests
# need mounted, and the downloaded packages shared between runs.
new_root() {
    root=$work/$1
    cp -a "$cache/pristine" "$root" || fail "copying the pristine root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount_in -t proc proc "$root/proc"
    mount_in -t sysfs sys "$root/sys"
    mount_in --bind /dev "$root/dev"
    mount_in --bind /dev/pts "$root/dev/pts"
    mount_in --bind /dev/shm "$root/dev/shm"
    mount_in --bind "$cache/archives" "$root/var/cache/apt/archives"
    say "$1: fresh root $root"
}

# in_root COMMAND...: runs as root inside the current root, with a plain
# environment.
in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH="$path" LANG=C.UTF-8 "$@" </dev/null; }

# as_player COMMAND: a shell command as the user "player" inside the root,
# on the X server.
as_player() {
    chroot "$root" /usr/sbin/runuser -u player -- /usr/bin/env -i HOME=/home/player \
        PATH="$path" LANG=C.UTF-8 DISPLAY="$DISPLAY" /bin/sh -c "$1" </dev/null
}

add_player() { in_root useradd -m -s /bin/bash player || fail "useradd player"; }

# The clean clone: only what is committed.
clone_into() {
    git clone -q "$src" "$root$1" || fail "git clone"
    say "clone of $(git -C "$root$1" log -1 --format='%h %s')"
}

# An X server on the host, which the root reaches through its socket.
x_for_root() {
    start_x
    mount_in --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
}

stop_x() {
    kill "$XVFB_PID"
    XVFB_PID=""
}

# menu_then_exit NAME TENTHS: the main menu shown (its screenshot kept),
# then "Exit"; sets STATUS.
menu_then_exit() {
    local start=$SECONDS
    main_menu "$1-menu" "$2"
    say "$1: main menu shown after $((SECONDS - start)) s, \"Play\" lit under the pointer ($out/$1-menu.png)"
    click 707 620
    wait_game 300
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
    rm -f "$out"/deb/tavuna*
    cp "$root"/root/tavuna/build-deb/tavuna* "$out/deb/"
    say "test: make deb built $(cd "$out/deb" && ls tavuna*.deb | tr '\n' ' ')in $((SECONDS - start)) s"
}

stage_play() {
    new_root play
    { in_root apt-get update -q && in_root apt-get install -y -q sudo; } >"$out/play-sudo.log" 2>&1 ||
        fail "play: installing sudo"
    add_player
    echo 'player ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/player"
    chmod 0440 "$root/etc/sudoers.d/player"
    clone_into /home/player/tavuna
    in_root chown -R player:player /home/player/tavuna
    x_for_root
    say "play: as player, ./play (log: $out/play.log)"
    as_player 'cd ~/tavuna && ./play' >"$out/play.log" 2>&1 &
    GAME_PID=$!
    # Installing and building come first: half an hour at the most.
    menu_then_exit play 18000
    [ "$STATUS" -eq 0 ] || { tail -20 "$out/play.log"; fail "play: status $STATUS"; }
    [ "$(tail -c 13 "$out/play.log")" = "smrt blenderu" ] || fail "play: the log does not end in \"smrt blenderu\""
    say "play: \"Exit\" ended it with status 0 and \"smrt blenderu\""
    stop_x
}

# Every file on the root's own file system, but apt's lists and caches.
files_of_root() {
    in_root find / -xdev \( -path /var/lib/apt/lists -o -path /var/cache -o -path /tmp \) -prune -o -print | sort
}

# package_file STAGE: the package a stage installs.
package_file() {
    local file=${TAVUNA_BARE_DEB:-$(ls "$out"/deb/tavuna_*.deb 2>/dev/null)}
    [ -f "$file" ] || fail "$1: no package ${file:-in $out/deb} (run the test stage)"
    echo "$file"
}

stage_package() {
    local file deb
    file=$(package_file package) || exit 1
    deb=$(basename "$file")
    new_root package
    cp "$file" "$root/tmp/"
    in_root apt-get update -q >"$out/package.log" 2>&1 || fail "package: apt-get update"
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
    x_for_root
    as_player "cd / && exec $exec" >"$OUT/stdout" 2>"$OUT/stderr" &
    GAME_PID=$!
    menu_then_exit package 300
    expect_exit_line
    [ -s "$OUT/stderr" ] && fail "package: the game wrote to stderr"
    say "package: \"Exit\" ended it with status 0 and \"smrt blenderu\" on stdout"
    stop_x

    in_root apt-get purge -y -q tavuna >>"$out/package.log" 2>&1 || fail "package: apt-get purge tavuna"
    files_of_root >"$out/files-after"
    # What the package owned, but the folders other packages keep.
    local left=0 f
    while read -r f; do
        [ -e "$root$f" ] || [ -L "$root$f" ] || continue
        [ -d "$root$f" ] && [ ! -L "$root$f" ] && in_root dpkg -S "$f" >/dev/null 2>&1 && continue
        echo "left behind: $f"
        left=$((left + 1))
    done <"$out/package-files"
    # New since before the install: the dependencies' files and apt's and
    # dpkg's records, nothing else.
    comm -13 "$out/files-before" "$out/files-after" >"$out/files-new"
    # dpkg names some files by /lib, /bin or /sbin, which lie in /usr here.
    cat "$root"/var/lib/dpkg/info/*.list | sed -E 'p; s#^/(bin|sbin|lib[^/]*)(/|$)#/usr/\1\2#' |
        sort -u >"$out/files-owned"
    comm -23 "$out/files-new" "$out/files-owned" | grep -vE '^/var/(lib/dpkg|lib/apt|log)/' &&
        left=$((left + 1))
    grep -i tavuna "$out/files-new" && left=$((left + 1))
    [ "$left" -eq 0 ] || fail "package: apt-get purge left files of the package"
    say "package: apt-get purge tavuna: none of its $(wc -l <"$out/package-files") paths left; \
$(wc -l <"$out/files-new") new paths, all of its dependencies or apt's records, none named tavuna"
}

# The root stands in for Debian's test machine, booted: there the X
# servers' socket folder is made at boot.  autopkgtest, run as root there,
# installs the package and the tests' needs, and runs the tests as "player".
stage_autopkgtest() {
    local file deb status
    file=$(package_file autopkgtest) || exit 1
    deb=$(basename "$file")
    new_root autopkgtest
    cp "$file" "$root/tmp/"
    mkdir "$root/tmp/tavuna"
    tar -C "$src" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$root/tmp/tavuna" -xf -
    mkdir -m 1777 "$root/tmp/.X11-unix"
    { in_root apt-get update -q && in_root apt-get install -y -q --no-install-recommends autopkgtest; } \
        >"$out/autopkgtest.log" 2>&1 || fail "autopkgtest: installing autopkgtest"
    add_player
    say "autopkgtest: $deb, the tests of the tree as it stands, as player (log: $out/autopkgtest.log)"
    local start=$SECONDS
    in_root autopkgtest --user player --output-dir /tmp/autopkgtest "/tmp/$deb" /tmp/tavuna/ -- null \
        >>"$out/autopkgtest.log" 2>&1
    status=$?
    rm -rf "$out/autopkgtest"
    cp -r "$root/tmp/autopkgtest" "$out/"
    sed "s/^/bare-debian ($suite): autopkgtest: /" "$out/autopkgtest/summary"
    # What the tests printed, without the installing around them.
    [ "$status" -eq 0 ] || {
        sed -n '/: test [a-z-]*: \[-/,/: test [a-z-]*: -*\]/p' "$out/autopkgtest.log"
        fail "autopkgtest: status $status"
    }
    say "autopkgtest: passed in $((SECONDS - start)) s (screenshots and logs in $out/autopkgtest/)"
}

pristine
for stage in $stages; do
    case $stage in
        test | play | package | autopkgtest) "stage_$stage" ;;
        *) fail "no stage $stage (test, play, package, autopkgtest)" ;;
    esac
done
say "passed: $stages"
