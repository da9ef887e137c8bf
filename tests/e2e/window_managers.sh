#!/bin/bash
# Full screen under real window managers, each with a panel docked along
# the bottom of every monitor: on one monitor and on each of two, the picture fills
# the monitor under the pointer over the panel, the same picture as on a
# desktop without a manager; clicks act; the other monitor keeps its panel;
# leaving the game leaves the panel and the other windows as they were.  A
# player's window is framed by the manager and takes the size it is given.
# The X server is Xorg on its dummy driver: its monitors are outputs, as
# on a real machine, which every manager reads (some ignore the monitors
# Xvfb can be given).  A manager that is not installed is skipped: the
# set-up installs all but KWin, whose libraries weigh as much as mutter's.
. "$(dirname "$0")/lib.sh" "$@"

DUMMY=/usr/lib/xorg/modules/drivers/dummy_drv.so
command -v Xorg >/dev/null && [ -f "$DUMMY" ] || { echo "skip: no Xorg with the dummy driver"; exit 77; }

WORK=$(mktemp -d)
BUS_PID=""
WM_PID=""
stop_desktop() {
    [ -n "$GAME_PID" ] && stop_game
    for p in $WM_PID $BUS_PID $XVFB_PID; do kill "$p" 2>/dev/null; done
    WM_PID="" BUS_PID="" XVFB_PID=""
    sleep 1
}
trap 'stop_desktop; cleanup; rm -rf "$WORK"' EXIT

# The panel's colour, found nowhere in the game's pictures.  A dock, as
# desktops set up theirs: one kept "always on top" stays over full-screen
# windows under xfwm4, by its design.
PANEL='#FF00FF'

cat >"$WORK/xorg.conf" <<'EOF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 64000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3840 1080
        Modes "1920x1080"
    EndSubSection
EndSection
EOF

cat >"$WORK/tint2rc" <<EOF
rounded = 0
border_width = 0
background_color = $PANEL 100
border_color = $PANEL 100
panel_items = S
panel_background_id = 1
panel_monitor = all
panel_position = bottom center horizontal
panel_size = 100% 40
panel_layer = normal
strut_policy = follow_size
autohide = 0
systray_padding = 0 0 0
EOF

cat >"$WORK/i3.conf" <<EOF
# i3 config file (v4)
font pango:monospace 8
bar {
    position bottom
    workspace_buttons no
    colors {
        background $PANEL
        statusline $PANEL
        separator $PANEL
    }
}
EOF

# name | programs | the manager | its panel
MANAGERS=(
    "none | | |"
    "xfwm4 | xfwm4 tint2 | xfwm4 --replace --compositor=off | tint2 -c $WORK/tint2rc"
    "openbox | openbox tint2 | openbox | tint2 -c $WORK/tint2rc"
    "mutter | mutter tint2 | mutter --x11 --replace | tint2 -c $WORK/tint2rc"
    "kwin | kwin_x11 tint2 | env KWIN_COMPOSE=N kwin_x11 | tint2 -c $WORK/tint2rc"
    "i3 | i3 i3bar | i3 -c $WORK/i3.conf |"
)

field() { echo "$1" | cut -d'|' -f"$2" | sed 's/^ *//; s/ *$//'; }

# desktop MONITORS MANAGER PANEL: Xorg with one or two 1920 x 1080 outputs
# side by side, a session bus, the manager and its panel.
desktop() {
    exec 9<> <(:)
    Xorg -displayfd 9 -config "$WORK/xorg.conf" -logfile "$WORK/xorg.log" -nolisten tcp -noreset \
        -novtswitch -sharevts >/dev/null 2>&1 &
    XVFB_PID=$!
    local n=""
    read -r -t 20 n <&9 || fail "no Xorg could be started"
    exec 9<&-
    export DISPLAY=":$n"
    if [ "$1" = 2 ]; then
        xrandr --addmode DUMMY1 1920x1080 && xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0 ||
            fail "no second output"
    fi
    # A full query: only that shows the new output to programs that ask
    # for the current configuration alone.
    xrandr >/dev/null
    eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
        { read -r a; read -r p; echo "export DBUS_SESSION_BUS_ADDRESS=$a; BUS_PID=$p"; })"
    [ -n "$2" ] && { $2 >"$WORK/wm.log" 2>&1 & WM_PID=$!; }
    [ -n "$3" ] && { $3 >"$WORK/panel.log" 2>&1 & WM_PID="$WM_PID $!"; }
    # Up once the manager says so on the root and the panel is drawn.
    for _ in $(seq 100); do
        { [ -z "$2" ] || xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; } &&
            { [ -z "$3$4" ] || [ "$(panel_pixels "$OUT/desk.png")" -gt 0 ]; } && break
        sleep 0.2
    done
    # Another window, where the game will be.
    xmessage -geometry +300+200 "another window" &
    WM_PID="$WM_PID $!"
    sleep 2
}

panel_pixels() {
    import -window root "$1" 2>/dev/null
    convert "$1" -fill black +opaque "$PANEL" -fill white -opaque "$PANEL" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Panel-coloured pixels in a box of a screenshot.
panel_in() {
    convert "$SHOTS/$1.png" -crop "$2" +repage -fill black +opaque "$PANEL" -fill white -opaque "$PANEL" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
monitor_of() { convert "$SHOTS/$1.png" -crop "1920x1080+$2+0" +repage "$3"; }
distance() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
near() { awk -v d="$1" -v m="$2" 'BEGIN { exit !(d <= m) }'; }
press() { xdotool mousemove $1 $2; sleep 0.3; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.5; }

# The monitor shows what the game showed on a desktop without a manager.
shows() {
    monitor_of "$1" "$MX" "$OUT/$1.png"
    if [ ! -f "$WORK/ref_$2.png" ]; then
        cp "$OUT/$1.png" "$WORK/ref_$2.png"
        [ "$2" = main ] || ! near "$(distance "$WORK/ref_$2.png" "$WORK/ref_main.png")" 0.005 ||
            fail "$1: the $2 menu looks like the main menu"
    fi
    local d
    d=$(distance "$OUT/$1.png" "$WORK/ref_$2.png")
    near "$d" 0.01 || fail "$1: not the $2 picture over the whole monitor (distance $d)"
    [ "$(panel_in "$1" "1920x1080+$MX+0")" = 0 ] || fail "$1: the panel shows over the game"
}

# A picture waited for on the game's monitor: a manager may take a moment
# to make the window full screen, a busy machine to draw the next menu.
wait_picture() {
    for _ in $(seq 50); do
        shot "$1"
        monitor_of "$1" "$MX" "$OUT/$1.png"
        [ -f "$WORK/ref_$2.png" ] || { sleep 2; shot "$1"; return 0; }
        near "$(distance "$OUT/$1.png" "$WORK/ref_$2.png")" 0.01 && return 0
        sleep 0.2
    done
}

# full NAME MONITORS MX: the game started with the pointer on the monitor
# at MX, played from its main menu to the exit.
full() {
    local name=$1 monitors=$2
    MX=$3
    place "$MX" 0 1920 1080
    xdotool mousemove $((MX + 960)) 540
    sleep 0.5
    local panel_before
    panel_before=$(panel_pixels "$SHOTS/${name}_before.png")
    xwininfo -root -tree | grep -F '"xmessage"' >"$OUT/others_before"
    start_game
    xdotool mousemove $(at 1000 740)
    wait_picture "${name}_main" main
    shows "${name}_main" main
    if [ "$monitors" = 2 ]; then
        local other=$((MX ? 0 : 1920))
        [ "$(panel_in "${name}_main" "1920x1080+$other+0")" = "$(panel_in "${name}_before" "1920x1080+$other+0")" ] ||
            fail "$name: the other monitor's panel changed"
    fi
    press $(at 211 620)
    xdotool mousemove $(at 1000 740)
    wait_picture "${name}_modes" modes
    shows "${name}_modes" modes
    press $(at 707 620)
    wait_game 300
    expect_exit_line
    sleep 1
    [ "$(panel_pixels "$SHOTS/${name}_after.png")" = "$panel_before" ] || fail "$name: the panel is not back"
    xwininfo -root -tree | grep -F '"xmessage"' >"$OUT/others_after"
    cmp -s "$OUT/others_before" "$OUT/others_after" || fail "$name: the other windows moved"
    echo "ok: $name: full screen on the monitor at +$MX+0 over the panel; the panel and windows back after"
}

# The picture's rectangle in a player's window shows what the game showed
# full screen, once the game has fitted it to the window's new size.
window_shows() {
    convert "$WORK/ref_$2.png" -crop 1440x1080+240+0 +repage -filter box -resize 256x192! "$OUT/r.png"
    local d
    for _ in $(seq 50); do
        shot "$1"
        convert "$SHOTS/$1.png" -crop "${PW}x${PH}+${PX}+${PY}" +repage -filter box -resize 256x192! "$OUT/w.png"
        d=$(distance "$OUT/w.png" "$OUT/r.png")
        near "$d" 0.03 && return 0
        sleep 0.2
    done
    fail "$1: the player's window does not show the $2 picture (distance $d)"
}

# A player's window: framed like any other, and it takes the size it is given; the
# picture follows it.
windowed() {
    local name=$1 manager=$2
    MX=0
    xdotool mousemove 960 540
    TAVUNA_WINDOW=1 start_game
    sleep 1
    local w
    w=$(xdotool search --name '^tavuna$' | head -1)
    [ -n "$w" ] || fail "$name: no window"
    xprop -id "$w" _NET_WM_STATE | grep -q FULLSCREEN && fail "$name: the player's window is full screen"
    # Framed as the manager frames the other window.
    local frame other
    frame=$(xprop -id "$w" _NET_FRAME_EXTENTS)
    other=$(xprop -id "$(xdotool search --name '^xmessage$' | head -1)" _NET_FRAME_EXTENTS)
    [ "${frame#*=}" = "${other#*=}" ] || fail "$name: the player's window is framed '$frame', another window '$other'"
    if [ "$manager" != i3 ]; then
        xdotool windowsize "$w" 800 700
        sleep 1
        [ "$(xwininfo -id "$w" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')" = 800x700 ] ||
            fail "$name: the player's window was not sized"
    fi
    local x y ww wh
    eval "$(xwininfo -id "$w" | awk '/Absolute upper-left X/ { print "x=" $4 } /Absolute upper-left Y/ { print "y=" $4 }
        /Width:/ { print "ww=" $2 } /Height:/ { print "wh=" $2 }')"
    place "$x" "$y" "$ww" "$wh"
    xdotool mousemove $(at 1000 740)
    sleep 1
    window_shows "${name}_main" main
    press $(at 211 620)
    xdotool mousemove $(at 1000 740)
    sleep 0.5
    window_shows "${name}_modes" modes
    press $(at 707 620)
    wait_game 300
    expect_exit_line
    echo "ok: $name: a framed window of ${ww}x${wh}, the picture in it"
}

ran=0
for row in "${MANAGERS[@]}"; do
    name=$(field "$row" 1)
    programs=$(field "$row" 2)
    manager=$(field "$row" 3)
    panel=$(field "$row" 4)
    missing=""
    for p in $programs; do command -v "$p" >/dev/null || missing="$missing $p"; done
    if [ -n "$missing" ]; then
        echo "skip: $name: not installed:$missing"
        continue
    fi
    desktop 1 "$manager" "$panel" "$programs"
    full "${name}_one" 1 0
    windowed "${name}_window" "$name"
    stop_desktop
    desktop 2 "$manager" "$panel" "$programs"
    full "${name}_left" 2 0
    full "${name}_right" 2 1920
    stop_desktop
    ran=$((ran + 1))
done
[ $ran -gt 1 ] || { echo "skip: no window manager installed"; exit 77; }
echo "window_managers passed"
