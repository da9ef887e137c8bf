// The machine under the game: the standard streams, the display and the
// connection to it, the signals and the sound device; the window is the
// display unit's.
#ifndef TAVUNA_PLATFORM_H
#define TAVUNA_PLATFORM_H

#include <csignal>

// Set when the system asks the game to end (SIGINT, SIGTERM, SIGQUIT,
// SIGHUP): the race and the menus then leave for the exit screen, as
// Escape and "Exit" do.
extern volatile sig_atomic_t quit_requested;

// Allegro, the text layer, the input devices, the timer, the window and
// the sound; false after one line on stderr naming the cause.
bool start_platform();

#endif
