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

// The sound stream to the server: periods of sound_period frames at
// 44.1 kHz, sound_periods of them queued; the sizes and what they cost
// are measured in bench/ (sound_latency).
enum { sound_period = 256, sound_periods = 6 };

// The sound device with such a stream, or else Allegro's silent driver:
// the game plays on without sound.  Part of start_platform.
void start_sound(int period, int periods);

#endif
