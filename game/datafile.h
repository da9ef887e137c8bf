// Checked loading of the game's data files.  Every call names the file and
// the cause on stderr and returns false when it fails; the game then ends
// with status 1.
#ifndef TAVUNA_DATAFILE_H
#define TAVUNA_DATAFILE_H

#include <allegro.h>
#include "alfont.h"

// One line on stderr naming what failed and why, after leaving graphics
// mode; returns false.
bool fail_start(const char *what, const char *why);

bool load_picture(BITMAP **bmp, const char *name, int w, int h);          // exactly w x h
bool load_picture_within(BITMAP **bmp, const char *name, int w, int h);   // at most w x h
bool load_sound(SAMPLE **s, const char *name, int max_seconds);
// Also checks that the font draws every character of the game's texts at
// every height the game uses.
bool load_font(ALFONT_FONT **f, const char *name);

// The checks alone, for the tests and the fuzz target: true when the file
// passes, else false with the cause in why (at least 160 bytes).
bool check_picture(const char *name, int w, int h, bool exact, char *why);
bool check_sound(const char *name, int max_seconds, char *why);

// Characters of every text the game draws, and the heights it draws them at.
extern const char game_characters[];
extern const int game_text_heights[];
extern const int game_text_height_count;

#endif
