// Gamepads, read through Allegro's joystick interface as a player's four
// controls.  Pad 1 drives player 1 in every mode, pad 2 player 2 in
// "Multiplayer".  The game links pad_driver.cpp for the two calls that
// reach the devices; the tests link a fake and write Allegro's `joy` and
// `num_joysticks` themselves.
#ifndef TAVUNA_PADS_H
#define TAVUNA_PADS_H

#include "handling.h"

// A stick steers once it is pushed beyond a quarter of its travel.
enum { pad_dead_zone = 32 };

void install_pads();   // the pads present now; none, or a failure, is no error
void poll_pads();      // their state as of now, once a race frame
controls pad_held(int n);   // pad n (0 is the first); nothing held without it

#endif
