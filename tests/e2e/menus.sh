#!/bin/bash
# The menus worked with real mouse clicks: through every screen into a
# "Practice" race with 5 laps and a blue boat, then "Exit" from each of the
# four screens; then clicks quicker than a frame on "Options", the modes
# and "Exit", five games over each.
. "$(dirname "$0")/lib.sh" "$@"

# Whether any pixel of a screenshot has the colour.
shows() { convert "$SHOTS/$1.png" -format %c histogram:info:- | grep -qi "$2"; }

# A pixel of a screenshot, as #RRGGBB.
pixel() { convert "$SHOTS/$1.png" -format "#%[hex:p{$2,$3}]" info:- | cut -c1-7; }

credits_box=88x58+547+598

# Press and release back to back, as a remote desktop or a tool sends
# them: both can fall between two frames of the game.
quick_click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown 1 mouseup 1; sleep 0.4; }

blue_hull="#1E28C8"
red_hull="#C8281E"

start_x

start_game
xdotool mousemove 211 620; sleep 0.3; shot menus_main_play_lit
xdotool mousemove 586 620; sleep 0.3; shot menus_main_credits_lit
lit menus_main_play_lit $play_box || fail "\"Play\" not lit under the pointer"
lit menus_main_credits_lit $play_box && fail "\"Play\" still lit with the pointer gone"
lit menus_main_credits_lit $credits_box || fail "\"Credits\" not lit under the pointer"
click 357 620
shot menus_options
[ "$(pixel menus_options 800 60)" = "#000000" ] || fail "no laps frame on the options screen"
click 850 70
click 810 160
xdotool mousemove 600 400; sleep 0.3; shot menus_options_5_laps_blue
click 586 620
shot menus_credits
[ "$(pixel menus_credits 800 60)" != "#000000" ] || fail "the options screen is still shown"
click 211 620
xdotool mousemove 206 415; sleep 0.3; shot menus_modes_practice_lit
click 206 415
key_hold Up 1
shot menus_practice_race
shows menus_practice_race "$blue_hull" || fail "no blue boat in the race"
shows menus_practice_race "$red_hull" && fail "a red boat in the race"
# Held across a few frames: a tap can fall between two of them.
key_hold Escape 0.3
sleep 1
shot menus_exit_screen
wait_game 100
expect_exit_line

# "Exit" from each screen, reached from the main menu.
for way in main "357 620" "586 620" "211 620"; do
    start_game
    [ "$way" = main ] || click $way
    click 707 620
    wait_game 100
    expect_exit_line
done

# Quick clicks: "Options", then "Play" (the options screen gone), then a
# mode: the race shows its clock, white at the top centre, where no menu
# screen has any white.
clock_box=160x60+432+5
run=0
for mode in "Carrier 365" "Practice 415" "Multiplayer 465" "Carrier 365" "Practice 415"; do
    set -- $mode
    run=$((run + 1))
    start_game
    quick_click 357 620
    shot menus_quick_options_$run
    [ "$(pixel menus_quick_options_$run 800 60)" = "#000000" ] || fail "quick click $run on \"Options\" missed"
    quick_click 211 620
    shot menus_quick_modes_$run
    [ "$(pixel menus_quick_modes_$run 800 60)" != "#000000" ] || fail "quick click $run on \"Play\" missed"
    quick_click 206 "$2"
    sleep 0.5
    shot menus_quick_race_$run
    lit menus_quick_race_$run $clock_box || fail "quick click $run on \"$1\" started no race"
    key_hold Escape 0.3
    wait_game 100
    expect_exit_line
done

# A quick click on "Exit" from each screen, each reached by quick clicks.
for way in main "357 620" "586 620" "211 620" main; do
    start_game
    [ "$way" = main ] || quick_click $way
    quick_click 707 620
    wait_game 100
    expect_exit_line
done
echo "menus passed"
