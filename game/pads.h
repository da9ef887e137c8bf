// Gamepads, read from Allegro's joystick state as a player's four
// controls.  Pad 1 drives player 1 in every mode, pad 2 player 2 in
// "Multiplayer".  The devices themselves are the pad driver's.
#ifndef TAVUNA_PADS_H
#define TAVUNA_PADS_H

#include "handling.h"

// A stick steers once it is pushed beyond a quarter of its travel.
enum { pad_dead_zone = 32 };

controls pad_held(int n);   // pad n (0 is the first); nothing held without it

#endif
