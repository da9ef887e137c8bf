// Fake joystick devices for Allegro's real Linux driver: named pipes that
// the driver opens in place of /dev/input/jsN (through its own device
// setting), and a stand-in for ioctl, linked into the program, that
// answers the three questions the driver asks a joystick (version, axes,
// buttons).  What goes into a pipe is what the kernel's joystick device
// sends: events of a button or an axis, -32767..32767.
#ifndef TAVUNA_FAKE_JS_H
#define TAVUNA_FAKE_JS_H

#include <linux/joystick.h>
#include <string>

// Makes the pipe at path, a pad of so many axes and buttons, every axis at
// 0 but those listed at -32767 (analogue triggers at rest), sent as the
// events a device sends on opening.  Returns the kernel's end, or -1.
int fake_js(const std::string &path, int axes, int buttons, std::initializer_list<int> at_minus);
bool fake_js_send(int fd, int type, int number, int value);
void fake_js_remove(int fd);   // closes it and removes its pipe

#endif
