// The pictures: BMP files checked whole against the size the game draws
// them at before Allegro reads them.
#include <cstdio>
#include <unistd.h>
#include "datafile.h"

static const char *compression_name(unsigned c)
{
    static const char *const names[] = {"none", "RLE8", "RLE4", "bit fields", "JPEG", "PNG"};
    return c < sizeof names / sizeof names[0] ? names[c] : "unknown";
}

// Allegro 4 reads the 40-byte Windows header and the 12-byte OS/2 one, and
// trusts them: its size arithmetic wraps on huge pictures, it draws garbage
// for compressions the game does not expect, and it turns an 8-bit picture
// into colours of 6 bits a channel, which would shift the exact red codes of
// the track mask.  So the header must describe uncompressed 24 or 32-bit
// pixels of the size the game relies on, stored bottom-up, just after the
// headers and an optional palette, all of them inside the file.
static bool picture_header_ok(const data_file *d, int want_w, int want_h, bool exact, char *why)
{
    unsigned char h[54] = {0};
    size_t have = d->size < 54 ? (size_t)d->size : 54;
    if (!read_at(d, 0, h, have) || have < 2 || h[0] != 'B' || h[1] != 'M')
        return say(why, "not a BMP picture");
    if (have < 18)
        return say_truncated(why, d->size, 18);
    unsigned header = le32(h + 14);
    if (header != 12 && header != 40) {
        if (header == 52 || header == 56 || header == 64 || header == 108 || header == 124)
            return say(why, "has a %u-byte BMP header, which Allegro 4 cannot load; expected the 40-byte one", header);
        return say(why, "has a header of %u bytes, not a BMP header", header);
    }
    long long start = 14 + header;
    if (d->size < start)
        return say_truncated(why, d->size, start);
    int w, rows, bits;
    unsigned compression = 0, colours = 0, image_size = 0;
    if (header == 12) {   // OS/2: 16-bit unsigned sizes, always bottom-up
        w = le16(h + 18);
        rows = le16(h + 20);
        bits = le16(h + 24);
    } else {
        w = (int)le32(h + 18);
        rows = (int)le32(h + 22);
        bits = le16(h + 28);
        compression = le32(h + 30);
        image_size = le32(h + 34);
        colours = le32(h + 46);
    }
    if (bits != 24 && bits != 32)
        return say(why, "is %d-bit, expected 24 or 32-bit colour", bits);
    if (compression != 0)
        return say(why, "is compressed (%s, code %u), expected uncompressed pixels", compression_name(compression),
                   compression);
    if (rows < 0)
        return say(why, "is stored top-down (height %d), which Allegro 4 cannot load", rows);
    if (w <= 0 || rows == 0)
        return say(why, "is %d x %d pixels", w, rows);
    if (exact && (w != want_w || rows != want_h))
        return say(why, "is %d x %d, expected %d x %d", w, rows, want_w, want_h);
    if (!exact && (w > want_w || rows > want_h))
        return say(why, "is %d x %d, larger than the %d x %d it is drawn in", w, rows, want_w, want_h);
    if (colours > 256)
        return say(why, "claims a palette of %u colours, more than 256", colours);
    long long stride = ((long long)w * bits + 31) / 32 * 4, pixels = stride * rows;
    if (image_size != 0 && image_size != pixels)
        return say(why, "claims %u bytes of pixels, but %d x %d at %d bits take %lld", image_size, w, rows, bits,
                   pixels);
    long long offset = le32(h + 10);
    if (offset < start)
        return say(why, "has its pixels at byte %lld, inside its %lld bytes of headers", offset, start);
    if (offset > start + 1024)
        return say(why, "has its pixels at byte %lld, past its headers and the largest palette (%lld bytes)", offset,
                   start + 1024);
    if (d->size < offset + pixels)
        return say_truncated(why, d->size, offset + pixels);
    return true;
}

// Allegro loads the very file that was checked, through its descriptor;
// load_bmp is what load_bitmap calls for a .bmp name.
static BITMAP *load_checked_picture(const data_file *d)
{
    char path[40];
    snprintf(path, sizeof path, "/proc/self/fd/%d", d->fd);
    return load_bmp(path, NULL);
}

static bool picture_from(BITMAP **bmp, const char *name, int w, int h, bool exact)
{
    char why[why_size];
    data_file d;
    if (!open_data(name, &d, why))
        return fail_start(name, why);
    bool ok = picture_header_ok(&d, w, h, exact, why);
    *bmp = ok ? load_checked_picture(&d) : NULL;
    close(d.fd);
    if (!ok)
        return fail_start(name, why);
    return *bmp ? true : fail_start(name, "not a BMP picture that can be loaded");
}

bool load_picture(BITMAP **bmp, const char *name, int w, int h) { return picture_from(bmp, name, w, h, true); }

bool load_picture_within(BITMAP **bmp, const char *name, int w, int h)
{
    return picture_from(bmp, name, w, h, false);
}

bool check_picture(const char *name, int w, int h, bool exact, char *why)
{
    data_file d;
    if (!open_data(name, &d, why))
        return false;
    bool ok = picture_header_ok(&d, w, h, exact, why);
    close(d.fd);
    return ok;
}

