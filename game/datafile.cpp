// The data files, looked over before Allegro or FreeType load them: a file
// that is missing, not a plain file, empty, cut short, not of its kind or of
// a kind Allegro would mishandle stops the game with one line on stderr
// instead of loading as garbage, crashing or hanging.  Only headers are read
// before a file is accepted, so a refusal is quick whatever the file's size.
#include <allegro.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

enum { why_size = 160 };

// One line on stderr naming the cause; the caller then exits with status 1.
bool fail_start(const char *what, const char *why)
{
    if (gfx_driver)
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    fprintf(stderr, "tavuna: %s: %s\n", what, why);
    return false;
}

static unsigned le16(const unsigned char *p) { return p[0] | p[1] << 8; }
static unsigned le32(const unsigned char *p) { return le16(p) | (unsigned)le16(p + 2) << 16; }
static unsigned be16(const unsigned char *p) { return p[0] << 8 | p[1]; }
static unsigned be32(const unsigned char *p) { return be16(p) << 16 | be16(p + 2); }

static bool say(char *why, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static bool say(char *why, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(why, why_size, fmt, ap);
    va_end(ap);
    return false;
}

static bool say_truncated(char *why, long long size, long long needed)
{
    return say(why, "is truncated: %lld of %lld bytes", size, needed);
}

struct data_file {
    int fd;
    long long size;
};

// Null for a plain file, else what stands in its place.
static const char *not_a_file(mode_t m)
{
    if (S_ISREG(m))
        return NULL;
    if (S_ISDIR(m))
        return "is a folder, not a file";
    if (S_ISFIFO(m))
        return "is a named pipe, not a file";
    if (S_ISCHR(m))
        return "is a character device, not a file";
    if (S_ISBLK(m))
        return "is a block device, not a file";
    if (S_ISSOCK(m))
        return "is a socket, not a file";
    return "is not a plain file";
}

static bool say_open_error(char *why, int e)
{
    return e == ENOENT ? say(why, "is missing") : say(why, "cannot be opened: %s", strerror(e));
}

// Opens a plain file without blocking: a plain open of a named pipe waits
// for a writer for ever.  The opened descriptor is looked at again, since
// the name may have changed hands between the look and the open.
static bool open_data(const char *name, data_file *d, char *why)
{
    struct stat st;
    if (stat(name, &st) != 0)
        return say_open_error(why, errno);
    if (const char *kind = not_a_file(st.st_mode))
        return say(why, "%s", kind);
    d->fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (d->fd < 0)
        return say_open_error(why, errno);
    const char *kind = fstat(d->fd, &st) != 0 ? "cannot be looked at" : not_a_file(st.st_mode);
    if (!kind && st.st_size == 0)
        kind = "is empty";
    if (kind) {
        close(d->fd);
        return say(why, "%s", kind);
    }
    d->size = st.st_size;
    return true;
}

// True when all n bytes at off were read.
static bool read_at(const data_file *d, long long off, void *buf, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = pread(d->fd, (char *)buf + got, n - got, off + got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

// ---- Pictures ----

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

// ---- Sounds ----

struct wav_format {
    unsigned channels, rate, bits, align;
    long long data_at, data_len;
};

static bool wav_format_ok(const unsigned char *c, unsigned len, wav_format *fmt, char *why)
{
    if (len < 16)
        return say(why, "has a format chunk of %u bytes, shorter than the 16 of PCM", len);
    fmt->channels = le16(c + 2);
    fmt->rate = le32(c + 4);
    fmt->align = le16(c + 12);
    fmt->bits = le16(c + 14);
    if (le16(c) != 1 || (fmt->bits != 8 && fmt->bits != 16))
        return say(why, "is not 8 or 16-bit PCM (format %u, %u bits)", le16(c), fmt->bits);
    if (fmt->channels != 1 && fmt->channels != 2)
        return say(why, "has %u channels, expected 1 or 2", fmt->channels);
    if (fmt->rate < 4000 || fmt->rate > 96000)
        return say(why, "has a sample rate of %u Hz, expected 4000 to 96000", fmt->rate);
    if (fmt->align != fmt->channels * fmt->bits / 8)
        return say(why, "has a block align of %u, but %u channels of %u bits take %u", fmt->align, fmt->channels,
                   fmt->bits, fmt->channels * fmt->bits / 8);
    return true;
}

static bool wav_data_ok(const wav_format *fmt, int max_seconds, char *why)
{
    if (fmt->data_len == 0)
        return say(why, "has no sound data");
    if (fmt->data_len % fmt->align)
        return say(why, "has %lld bytes of sound data, not whole frames of %u bytes", fmt->data_len, fmt->align);
    long long frames = fmt->data_len / fmt->align;
    if (frames > (long long)max_seconds * fmt->rate)
        return say(why, "lasts %lld s, longer than the %d s it may", frames / fmt->rate, max_seconds);
    return true;
}

// A walk over the RIFF chunks up to the sound data: every chunk inside the
// file and inside the RIFF length, a pad byte after each of odd length, one
// PCM format chunk ahead of the data.  Chunks after the data are not read.
static bool wav_header_ok(const data_file *d, int max_seconds, wav_format *fmt, char *why)
{
    enum { most_chunks = 64 };
    unsigned char h[16];
    if (d->size < 12 || !read_at(d, 0, h, 12) || memcmp(h, "RIFF", 4) || memcmp(h + 8, "WAVE", 4))
        return say(why, "not a WAV sound");
    long long end = 8 + (long long)le32(h + 4);
    if (end > d->size)
        return say_truncated(why, d->size, end);
    bool have_format = false;
    long long at = 12;
    for (int n = 0; n < most_chunks && at + 8 <= end; n++) {
        if (!read_at(d, at, h, 8))
            return say_truncated(why, d->size, at + 8);
        unsigned len = le32(h + 4);
        long long body = at + 8;
        if (body + len > end)
            return say(why, "has a chunk of %u bytes at byte %lld, past the end of its RIFF data (%lld bytes)", len,
                       at, end);
        if (!memcmp(h, "fmt ", 4)) {
            if (have_format)
                return say(why, "has two format chunks");
            if (len >= 16 && !read_at(d, body, h, 16))
                return say_truncated(why, d->size, body + 16);
            if (!wav_format_ok(h, len, fmt, why))
                return false;
            have_format = true;
        } else if (!memcmp(h, "data", 4)) {
            if (!have_format)
                return say(why, "has its sound data before its format chunk");
            fmt->data_at = body;
            fmt->data_len = len;
            return wav_data_ok(fmt, max_seconds, why);
        }
        at = body + len + (len & 1);
    }
    if (at + 8 <= end)
        return say(why, "has more than %d chunks before its sound data", most_chunks);
    return say(why, have_format ? "has no sound data chunk" : "has no format chunk");
}

// Allegro's own reader ignores pad bytes and the RIFF length, so the
// checked data is read here: WAV's 8-bit samples are unsigned as Allegro's
// are, its 16-bit ones signed where Allegro's are offset by 0x8000.
static SAMPLE *read_sound(const data_file *d, const wav_format *fmt)
{
    SAMPLE *s = create_sample(fmt->bits, fmt->channels == 2 ? TRUE : FALSE, fmt->rate, (int)(fmt->data_len / fmt->align));
    if (!s)
        return NULL;
    if (!read_at(d, fmt->data_at, s->data, fmt->data_len)) {
        destroy_sample(s);
        return NULL;
    }
    if (fmt->bits == 16) {
        unsigned char *p = (unsigned char *)s->data;
        unsigned short *out = (unsigned short *)s->data;
        for (long long i = 0; i < fmt->data_len / 2; i++)
            out[i] = le16(p + 2 * i) ^ 0x8000;
    }
    return s;
}

bool load_sound(SAMPLE **s, const char *name, int max_seconds)
{
    char why[why_size];
    data_file d;
    wav_format fmt;
    if (!open_data(name, &d, why))
        return fail_start(name, why);
    bool ok = wav_header_ok(&d, max_seconds, &fmt, why);
    *s = ok ? read_sound(&d, &fmt) : NULL;
    close(d.fd);
    if (!ok)
        return fail_start(name, why);
    return *s ? true : fail_start(name, "cannot be read into memory");
}

bool check_sound(const char *name, int max_seconds, char *why)
{
    data_file d;
    wav_format fmt;
    if (!open_data(name, &d, why))
        return false;
    bool ok = wav_header_ok(&d, max_seconds, &fmt, why);
    close(d.fd);
    return ok;
}

// ---- The font ----

// FreeType opens a TrueType or OpenType font whose later tables are cut
// off and then draws from whatever follows: every table must lie inside
// the file.  Other kinds of font are left to FreeType.
static bool font_tables_ok(const std::vector<unsigned char> &b, char *why)
{
    long long size = b.size();
    if (size < 12 || (memcmp(&b[0], "\0\1\0\0", 4) && memcmp(&b[0], "OTTO", 4) && memcmp(&b[0], "true", 4)))
        return true;
    long long tables = be16(&b[4]);
    if (size < 12 + 16 * tables)
        return say_truncated(why, size, 12 + 16 * tables);
    for (long long i = 0; i < tables; i++) {
        const unsigned char *t = &b[12 + 16 * i];
        long long end = (long long)be32(t + 8) + be32(t + 12);
        if (end > size)
            return say_truncated(why, size, end);
    }
    return true;
}

// The text layer searches pixel sizes one step at a time from the height
// asked for: a face whose line height is far from its em would take
// thousands of steps, so its height must lie within half to twice the em,
// which bounds the search at each height to that many steps.  The text is
// drawn anti-aliased only, which needs outlines, and every character of the
// game's texts must be in the font.
static bool font_face_ok(const std::vector<unsigned char> &b, char *why)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0)
        return say(why, "cannot be looked at: FreeType cannot start");
    FT_Face face;
    bool ok = false;
    if (FT_New_Memory_Face(lib, b.data(), (FT_Long)b.size(), 0, &face) != 0) {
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

bool load_font(ALFONT_FONT **f, const char *name)
{
    // Far more than any font the game could want; a bound so that a huge
    // file is refused before it is read.
    enum { most_bytes = 16 << 20 };
    char why[why_size];
    data_file d;
    *f = NULL;
    if (!open_data(name, &d, why))
        return fail_start(name, why);
    std::vector<unsigned char> bytes;
    bool ok = d.size <= most_bytes || say(why, "is %lld bytes, more than a font of %d MB", d.size, most_bytes >> 20);
    if (ok) {
        bytes.resize(d.size);
        ok = read_at(&d, 0, bytes.data(), bytes.size()) || say(why, "cannot be read");
    }
    close(d.fd);
    if (!ok || !font_tables_ok(bytes, why) || !font_face_ok(bytes, why))
        return fail_start(name, why);
    *f = alfont_load_font_from_mem((const char *)bytes.data(), (int)bytes.size());
    if (!*f)
        return fail_start(name, "not a font FreeType can open");
    if (!font_draws(*f, why)) {
        alfont_destroy_font(*f);
        *f = NULL;
        return fail_start(name, why);
    }
    return true;
}
