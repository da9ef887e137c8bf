// The tests' stand-in for the pad driver: nothing is read from a device;
// the tests write Allegro's `joy` and `num_joysticks` as a driver would.
#ifndef TAVUNA_FAKE_PADS_H
#define TAVUNA_FAKE_PADS_H

extern int pad_polls;

#endif
