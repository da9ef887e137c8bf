#include <allegro.h>
#include "pads.h"

// What Allegro's Linux driver makes of a pad: it takes the kernel's axes
// (/dev/input/jsN) in order, two to a stick, a last odd one alone, at
// positions -127..127.  The kernel lists axes by kind: the left stick's x
// and y first, then the triggers and the right stick, the d-pad's hat
// last.  An Xbox 360 pad (xpad) and a DualShock 4 both give left x, y,
// left trigger, right x, right y, right trigger, hat x, y: four sticks,
// the triggers paired with the right stick; an SNES-style pad gives its
// d-pad as its only two axes.  So stick 0 steers, the last pair of axes
// is the d-pad, and the axes between are left alone: a trigger at rest
// reads -127, full lock.  Where a pad's d-pad comes as buttons (Xbox 360
// wireless, DualShock 3) the last pair is the right stick's y and the
// right trigger, and the stick's y steers too.  Buttons come in the
// kernel's order: A / cross first, B / circle second.
//
// The dead zone is on the position, so its edge is the same whatever the
// driver's own flags d1 and d2 make of a quarter.

static bool pushed_left(const JOYSTICK_AXIS_INFO *a) { return a && a->pos < -pad_dead_zone; }
static bool pushed_right(const JOYSTICK_AXIS_INFO *a) { return a && a->pos > pad_dead_zone; }

static const JOYSTICK_AXIS_INFO *stick_x(const JOYSTICK_INFO &j)
{
    // A lone axis is a throttle or a pedal, not a stick.
    return j.num_sticks > 0 && j.stick[0].num_axis >= 2 ? &j.stick[0].axis[0] : NULL;
}

// The d-pad's horizontal axis: the last but one of all the axes, if it
// lies beyond the first stick.  A pad that fills all of Allegro's sticks
// may have had axes dropped, so its last pair is not known.
static const JOYSTICK_AXIS_INFO *dpad_x(const JOYSTICK_INFO &j)
{
    int n = 0;
    for (int s = 0; s < j.num_sticks; s++)
        n += j.stick[s].num_axis;
    if (n < 4 || n >= 2 * MAX_JOYSTICK_STICKS)
        return NULL;
    int at = n - 2;
    for (int s = 0;; s++) {
        if (at < j.stick[s].num_axis)
            return &j.stick[s].axis[at];
        at -= j.stick[s].num_axis;
    }
}

static bool button_down(const JOYSTICK_INFO &j, int b) { return b < j.num_buttons && j.button[b].b; }

controls pad_held(int n)
{
    if (n >= num_joysticks)
        return controls{};
    const JOYSTICK_INFO &j = joy[n];
    const JOYSTICK_AXIS_INFO *stick = stick_x(j), *dpad = dpad_x(j);
    return {button_down(j, 0), button_down(j, 1), pushed_left(stick) || pushed_left(dpad),
            pushed_right(stick) || pushed_right(dpad)};
}
