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
bool check_font(const char *name, char *why);   // the file and FreeType's face, not the drawing

// Characters of every text the game draws, and the heights it draws them at.
extern const char game_characters[];
extern const int game_text_heights[];
extern const int game_text_height_count;

// ---- Shared by the loaders of pictures, sounds and fonts ----

enum { why_size = 160 };

// A data file opened for reading, never blocking, known to be a plain,
// non-empty file of size bytes.
struct data_file {
    int fd;
    long long size;
};

bool open_data(const char *name, data_file *d, char *why);
bool read_at(const data_file *d, long long off, void *buf, size_t n);   // all n bytes, or false

// The cause into why (why_size bytes); returns false.
bool say(char *why, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// "is truncated: <size> bytes, <part> ends at <end>": the part of the file
// that runs past its end, named as the file's reader knows it.
bool say_truncated(char *why, long long size, const char *part, long long end);

// Four printable characters not led by a space: the tag of a RIFF chunk or
// of a font table, which a line may quote.
bool is_tag(const unsigned char *p);

inline unsigned le16(const unsigned char *p) { return p[0] | p[1] << 8; }
inline unsigned le32(const unsigned char *p) { return le16(p) | (unsigned)le16(p + 2) << 16; }
inline unsigned be16(const unsigned char *p) { return p[0] << 8 | p[1]; }
inline unsigned be32(const unsigned char *p) { return be16(p) << 16 | be16(p + 2); }

#endif
