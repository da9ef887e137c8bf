// The two calls that reach the gamepads themselves, through Allegro's
// joystick drivers.  The game links pad_driver.cpp; the tests link a fake
// and write Allegro's `joy` and `num_joysticks` themselves.
#ifndef TAVUNA_PAD_DRIVER_H
#define TAVUNA_PAD_DRIVER_H

void install_pads();   // the pads present now; none, or a failure, is no error
void poll_pads();      // their state as of now, once a race frame

#endif
