// The font: a TrueType or OpenType file FreeType opens with outlines, that
// holds and draws every character of the game's texts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "datafile.h"

// Every character of the texts the game draws (menus, options, HUD, winner
// and exit screens); the space draws nothing and is left out.
const char game_characters[] = "!'.0123456789:ABCDEGIJKLMNOPRSTUVXabcdefghijklmnoprstuvwxy";
const int game_text_heights[] = {20, 30, 32, 35, 50, 60, 70, 75, 80};
const int game_text_height_count = sizeof game_text_heights / sizeof game_text_heights[0];

// FreeType opens a TrueType or OpenType font whose later tables are cut
// off and then draws from whatever follows: every table of every font in
// the file (a collection holds several) must lie inside the file.  Only the
// directories are read, each in one read and once, however many fonts of a
// collection point at it; directories that overlap are refused, so that
// together they read no more than the file holds.  Other kinds of font are
// left to FreeType.
static bool directory_ok(const data_file *d, long long at, long long *end, char *why)
{
    char part[64];
    unsigned char h[12];
    snprintf(part, sizeof part, "the head of its table directory at byte %lld", at);
    if (at + 12 > d->size)
        return say_truncated(why, d->size, part, at + 12);
    snprintf(part, sizeof part, "its table directory at byte %lld", at);
    if (!read_at(d, at, h, 12))
        return say(why, "cannot be read");
    long long tables = be16(h + 4);
    *end = at + 12 + 16 * tables;
    if (*end > d->size)
        return say_truncated(why, d->size, part, *end);
    std::vector<unsigned char> records(16 * tables);
    if (!read_at(d, at + 12, records.data(), records.size()))
        return say(why, "cannot be read");
    for (long long i = 0; i < tables; i++) {
        const unsigned char *r = &records[16 * i];
        long long table_end = (long long)be32(r + 8) + be32(r + 12);
        if (table_end <= d->size)
            continue;
        if (is_tag(r))
            snprintf(part, sizeof part, "its '%.4s' table", (const char *)r);
        else
            snprintf(part, sizeof part, "table %lld of its directory at byte %lld", i, at);
        return say_truncated(why, d->size, part, table_end);
    }
    return true;
}

static bool font_tables_ok(const data_file *d, char *why)
{
    enum { most_fonts = 1024 };
    unsigned char h[12];
    if (d->size < 4 || !read_at(d, 0, h, 4))
        return true;
    bool single = !memcmp(h, "\0\1\0\0", 4) || !memcmp(h, "OTTO", 4) || !memcmp(h, "true", 4);
    if (!single && memcmp(h, "ttcf", 4))
        return true;
    std::vector<long long> dirs;
    if (single)
        dirs.push_back(0);
    else if (d->size < 12)
        return say_truncated(why, d->size, "its collection header", 12);
    else if (!read_at(d, 0, h, 12))
        return say(why, "cannot be read");
    else {
        unsigned fonts = be32(h + 8);
        if (fonts == 0 || fonts > most_fonts)
            return say(why, "is a font collection of %u fonts, expected 1 to %d", fonts, (int)most_fonts);
        char part[48];
        snprintf(part, sizeof part, "its list of %u fonts", fonts);
        if (12 + 4LL * fonts > d->size)
            return say_truncated(why, d->size, part, 12 + 4LL * fonts);
        std::vector<unsigned char> list(4 * fonts);
        if (!read_at(d, 12, list.data(), list.size()))
            return say(why, "cannot be read");
        for (unsigned i = 0; i < fonts; i++)
            dirs.push_back(be32(&list[4 * i]));
        std::sort(dirs.begin(), dirs.end());
        dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
    }
    long long last_at = -1, last_end = 0;
    for (long long at : dirs) {
        if (at < last_end)
            return say(why, "has font table directories at bytes %lld and %lld that overlap", last_at, at);
        if (!directory_ok(d, at, &last_end, why))
            return false;
        last_at = at;
    }
    return true;
}

// The text layer searches pixel sizes one step at a time from the height
// asked for: a face whose line height is far from its em would take
// thousands of steps, so its height must lie within half to twice the em,
// which bounds the search at each height to that many steps.  The text is
// drawn anti-aliased only, which needs outlines, and every character of the
// game's texts must be in the font.
static bool font_face_ok(const char *path, char *why)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0)
        return say(why, "cannot be looked at: FreeType cannot start");
    FT_Face face;
    bool ok = false;
    if (FT_New_Face(lib, path, 0, &face) != 0) {
        say(why, "not a font FreeType can open");
    } else {
        long em = face->units_per_EM, asc = face->ascender, desc = face->descender;
        long line = labs(asc) + labs(desc);
        const char *missing = NULL;
        for (const char *c = game_characters; *c && !missing; c++)
            if (FT_Get_Char_Index(face, (unsigned char)*c) == 0)
                missing = c;
        if (!FT_IS_SCALABLE(face))
            say(why, "is a bitmap font without outlines, so it cannot be drawn anti-aliased at the game's sizes");
        else if (em <= 0 || asc <= 0 || line < em / 2 || line > 2 * em)
            say(why, "has damaged metrics: ascender %ld, descender %ld for an em of %ld units", asc, desc, em);
        else if (missing)
            say(why, "has no character '%c' for the game's texts", *missing);
        else
            ok = true;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return ok;
}

// Each character drawn alone must leave ink at every height the game uses,
// and some of the pixels of each height must be partly covered: the text is
// drawn anti-aliased.
static bool font_draws(ALFONT_FONT *f, char *why)
{
    bool ok = true;
    for (int i = 0; ok && i < game_text_height_count; i++) {
        int height = game_text_heights[i];
        if (alfont_set_font_size(f, height) != 0)
            return say(why, "cannot be drawn at height %d", height);
        BITMAP *canvas = create_bitmap_ex(32, 4 * height, 3 * height);
        bool partial = false;
        for (const char *c = game_characters; ok && *c; c++) {
            char one[2] = {*c, 0};
            clear_bitmap(canvas);
            alfont_textout_aa_ex(canvas, f, one, height, height / 2, makecol32(255, 255, 255), -1);
            bool ink = false;
            for (int y = 0; y < canvas->h; y++)
                for (int x = 0; x < canvas->w; x++) {
                    int g = getg32(((uint32_t *)canvas->line[y])[x]);
                    ink |= g != 0;
                    partial |= g != 0 && g != 255;
                }
            if (!ink)
                ok = say(why, "draws no ink for '%c' at height %d", *c, height);
        }
        if (ok && !partial)
            ok = say(why, "draws no anti-aliased pixels at height %d", height);
        destroy_bitmap(canvas);
    }
    return ok;
}

// Far more than any font the game could want, the largest collections of
// Chinese, Japanese and Korean included; a bound so that a huge file is
// refused before it is read.  FreeType reads the file through path, the
// descriptor's, so that it reads what was checked.
static bool font_file_ok(const data_file *d, const char *path, char *why)
{
    const long long most_bytes = 256LL << 20;
    if (d->size > most_bytes)
        return say(why, "is %lld bytes, more than a font of %lld MB", d->size, most_bytes >> 20);
    return font_tables_ok(d, why) && font_face_ok(path, why);
}

bool check_font(const char *name, char *why)
{
    data_file d;
    if (!open_data(name, &d, why))
        return false;
    char path[40];
    snprintf(path, sizeof path, "/proc/self/fd/%d", d.fd);
    bool ok = font_file_ok(&d, path, why);
    close(d.fd);
    return ok;
}

// FreeType reads the checked file through its descriptor, mapping it
// rather than copying it: a font that covers Chinese, Japanese and Korean
// takes tens of megabytes, of which the game's texts touch a few pages.
bool load_font(ALFONT_FONT **f, const char *name)
{
    char why[why_size];
    data_file d;
    *f = NULL;
    if (!open_data(name, &d, why))
        return fail_start(name, why);
    char path[40];
    snprintf(path, sizeof path, "/proc/self/fd/%d", d.fd);
    bool ok = font_file_ok(&d, path, why);
    if (ok && !(*f = alfont_load_font(path)))
        ok = say(why, "not a font FreeType can open");
    close(d.fd);
    if (ok && !font_draws(*f, why)) {
        alfont_destroy_font(*f);
        *f = NULL;
        ok = false;
    }
    return ok || fail_start(name, why);
}
