#include <allegro.h>
#include "pad_driver.h"

// With no pad Allegro settles on its "no joystick" driver and says
// nothing; a pad it cannot read is passed over the same way.
void install_pads() { install_joystick(JOY_TYPE_AUTODETECT); }

void poll_pads() { poll_joystick(); }
