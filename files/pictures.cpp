// The pictures: BMP files of 1, 4, 8, 16, 24 or 32 bits a pixel, with or
// without a palette, RLE4, RLE8 or bit fields, under the 40-byte header or
// the larger ones of later Windows versions, rows bottom-up or top-down.
//
// Allegro 4 reads only some of these, and trusts the header: its size
// arithmetic wraps on huge pictures and its 8-bit path keeps 6 bits a
// channel, which would shift the track mask's exact red codes.  So every
// picture is decoded here, every pixel and every RLE run checked against
// the picture's bounds, into a plain 24-bit BMP in memory that Allegro then
// loads into the screen's colour depth.  The file itself is never changed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>
#include "datafile.h"

typedef std::vector<unsigned char> bytes;

enum { bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3 };

struct bmp_layout {
    int w, h, bits;
    bool top_down;
    unsigned compression;
    unsigned masks[3];              // red, green, blue of 16 and 32-bit pixels
    bytes palette;                  // blue, green, red, unused: four bytes a colour
    long long pixels_at, pixels_len;
};

// The decoded picture: a 40-byte-header BMP of 24-bit rows, bottom-up.
struct plain_bmp {
    bytes b;
    int h;
    long long stride;
};

static const char *compression_name(unsigned c)
{
    static const char *const names[] = {"none", "RLE8", "RLE4", "bit fields", "JPEG", "PNG"};
    return c < sizeof names / sizeof names[0] ? names[c] : "unknown";
}

// A mask of 1 to 8 contiguous bits.
static bool mask_ok(unsigned m)
{
    if (m == 0)
        return false;
    while (!(m & 1))
        m >>= 1;
    return m <= 255 && (m & (m + 1)) == 0;
}

static bool size_ok(long long w, long long h, int want_w, int want_h, bool exact, char *why)
{
    if (w <= 0 || h == 0)
        return say(why, "is %lld x %lld pixels", w, h);
    h = h < 0 ? -h : h;
    if (exact && (w != want_w || h != want_h))
        return say(why, "is %lld x %lld, expected %d x %d", w, h, want_w, want_h);
    if (!exact && (w > want_w || h > want_h))
        return say(why, "is %lld x %lld, larger than the %d x %d it is drawn in", w, h, want_w, want_h);
    return true;
}

static bool format_ok(bmp_layout *l, unsigned header, char *why)
{
    int b = l->bits;
    unsigned c = l->compression;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return say(why, "is %d-bit, expected 1, 4, 8, 16, 24 or 32-bit", b);
    if (c > bi_bitfields || (header == 12 && c != bi_rgb))
        return say(why, "is compressed (%s, code %u), which the game cannot read", compression_name(c), c);
    if ((c == bi_rle8 && b != 8) || (c == bi_rle4 && b != 4) || (c == bi_bitfields && b != 16 && b != 32))
        return say(why, "is compressed (%s, code %u) at %d bits a pixel, which that compression cannot be",
                   compression_name(c), c, b);
    if ((c == bi_rle8 || c == bi_rle4) && l->top_down)
        return say(why, "is compressed (%s, code %u) and stored top-down, which that compression cannot be",
                   compression_name(c), c);
    return true;
}

// The bit-field masks: after the 40-byte header, inside the later ones;
// 16 and 32-bit pictures without them have the usual ones.
static bool masks_ok(const data_file *d, const unsigned char *h, unsigned header, bmp_layout *l, long long *start,
                     char *why)
{
    static const char *const names[] = {"red", "green", "blue"};
    const unsigned defaults[2][3] = {{0x7c00, 0x3e0, 0x1f}, {0xff0000, 0xff00, 0xff}};
    bool fields = l->compression == bi_bitfields;
    if (fields && header == 40)
        *start += 12;
    for (int i = 0; i < 3; i++) {
        char part[40];
        snprintf(part, sizeof part, "its %s bit field", names[i]);
        if (fields && d->size < 58 + 4 * i)
            return say_truncated(why, d->size, part, 58 + 4 * i);
        l->masks[i] = fields ? le32(h + 54 + 4 * i) : defaults[l->bits == 32][i];
        if (fields && !mask_ok(l->masks[i]))
            return say(why, "has a %s bit field of 0x%x, expected 1 to 8 bits in a row", names[i], l->masks[i]);
    }
    return true;
}

// Bytes in a row of the plain layout, padded to whole 32-bit words; RLE
// writers run rows out to the same width.
static long long row_stride(const bmp_layout *l) { return ((long long)l->w * l->bits + 31) / 32 * 4; }

// The palette and the pixels, in order after the headers and inside the
// file.  An RLE stream may not claim more than a picture of its size could
// take, so that a sparse file of gigabytes is never read.
static bool placement_ok(const data_file *d, const unsigned char *h, unsigned header, long long start, bmp_layout *l,
                         char *why)
{
    unsigned colours = header == 12 ? 0 : le32(h + 46), image_size = header == 12 ? 0 : le32(h + 34);
    if (colours > 256)
        return say(why, "claims a palette of %u colours, more than 256", colours);
    if (l->bits > 8)
        colours = 0;   // a palette of true-colour pixels only suggests colours; it is not read
    else if (colours == 0)
        colours = 1u << l->bits;
    int entry = header == 12 ? 3 : 4;
    long long offset = le32(h + 10), palette_end = start + (long long)entry * colours;
    if (offset < start)
        return say(why, "has its pixels at byte %lld, inside its %lld bytes of headers", offset, start);
    if (offset > start + 1024)
        return say(why, "has its pixels at byte %lld, past its headers and the largest palette (%lld bytes)", offset,
                   start + 1024);
    if (offset < palette_end)
        return say(why, "has its pixels at byte %lld, inside its palette of %u colours", offset, colours);
    char part[48];
    snprintf(part, sizeof part, "its palette of %u colours", colours);
    if (d->size < palette_end)
        return say_truncated(why, d->size, part, palette_end);
    bytes entries(entry * colours);
    if (!read_at(d, start, entries.data(), entries.size()))
        return say(why, "cannot be read");
    l->palette.assign(4 * colours, 0);
    for (unsigned i = 0; i < colours; i++)
        memcpy(&l->palette[4 * i], &entries[entry * i], entry);
    long long stride = row_stride(l), pixels = stride * l->h;
    // Twice what runs of one pixel each take over the padded rows, with an
    // end of line and a move in every row.
    long long most_rle = 4 * (stride * 8 / l->bits + 2) * l->h + 2;
    l->pixels_at = offset;
    bool rle = l->compression == bi_rle8 || l->compression == bi_rle4;
    if (!rle) {
        if (image_size != 0 && image_size != pixels)
            return say(why, "claims %u bytes of pixels, but %d x %d at %d bits take %lld", image_size, l->w, l->h,
                       l->bits, pixels);
        l->pixels_len = pixels;
    } else if (image_size > most_rle) {
        return say(why, "claims %u bytes of RLE pixels, more than %d x %d pixels take (%lld)", image_size, l->w, l->h,
                   most_rle);
    } else {
        // Without a size the stream runs to the end of the file, which may
        // end before the stream's start: then it is an empty stream, cut.
        l->pixels_len = image_size ? image_size : std::max(0LL, std::min(d->size - offset, most_rle));
    }
    if (d->size < offset + l->pixels_len)
        return say_truncated(why, d->size, rle ? "its RLE data" : "its pixel data", offset + l->pixels_len);
    return true;
}

// The header, then the masks, palette and pixels it places.
static bool header_ok(const data_file *d, int want_w, int want_h, bool exact, bmp_layout *l, char *why)
{
    unsigned char h[14 + 124 + 12] = {0};
    size_t have = d->size < (long long)sizeof h ? (size_t)d->size : sizeof h;
    if (!read_at(d, 0, h, have) || have < 2 || h[0] != 'B' || h[1] != 'M')
        return say(why, "not a BMP picture");
    if (have < 18)
        return say_truncated(why, d->size, "its header's size field", 18);
    unsigned header = le32(h + 14);
    if (header == 16 || header == 64)
        return say(why, "has a %u-byte OS/2 2.x BMP header, which the game cannot read", header);
    if (header != 12 && header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
        return say(why, "has a header of %u bytes, not a BMP header", header);
    long long start = 14 + header;
    char part[40];
    snprintf(part, sizeof part, "its %u-byte header", header);
    if (d->size < start)
        return say_truncated(why, d->size, part, start);
    long long w, rows;
    if (header == 12) {   // OS/2: 16-bit unsigned sizes, always bottom-up, 3-byte palette entries
        w = le16(h + 18);
        rows = le16(h + 20);
        l->bits = le16(h + 24);
        l->compression = bi_rgb;
    } else {
        w = (int)le32(h + 18);
        rows = (int)le32(h + 22);
        l->bits = le16(h + 28);
        l->compression = le32(h + 30);
    }
    l->top_down = rows < 0;
    if (!format_ok(l, header, why) || !size_ok(w, rows, want_w, want_h, exact, why))
        return false;
    l->w = w;
    l->h = rows < 0 ? -rows : rows;
    if (!masks_ok(d, h, header, l, &start, why))
        return false;
    return placement_ok(d, h, header, start, l, why);
}

static void put_le(bytes &b, size_t at, unsigned long v, int n)
{
    for (int i = 0; i < n; i++)
        b[at + i] = v >> 8 * i & 255;
}

static plain_bmp make_plain(int w, int h)
{
    plain_bmp p;
    p.h = h;
    p.stride = ((long long)w * 3 + 3) / 4 * 4;
    long long size = 54 + p.stride * h;
    p.b.assign(size, 0);
    p.b[0] = 'B';
    p.b[1] = 'M';
    put_le(p.b, 2, size, 4);
    put_le(p.b, 10, 54, 4);
    put_le(p.b, 14, 40, 4);
    put_le(p.b, 18, w, 4);
    put_le(p.b, 22, h, 4);
    put_le(p.b, 26, 1, 2);
    put_le(p.b, 28, 24, 2);
    put_le(p.b, 34, size - 54, 4);
    return p;
}

// Row 0 of the file is the bottom row unless the picture is top-down.
static unsigned char *plain_pixel(plain_bmp *p, const bmp_layout *l, long long file_row, long long x)
{
    long long bottom_row = l->top_down ? p->h - 1 - file_row : file_row;
    return &p->b[54 + bottom_row * p->stride + 3 * x];
}

static bool put_index(plain_bmp *p, const bmp_layout *l, long long row, long long x, unsigned i, char *why)
{
    if (4 * i >= l->palette.size())
        return say(why, "uses colour %u of a palette of %zu", i, l->palette.size() / 4);
    memcpy(plain_pixel(p, l, row, x), &l->palette[4 * i], 3);
    return true;
}

// A channel of a mask's bits widened to 8 bits: the top value stays the top.
struct channel {
    unsigned mask, shift, top;
};

static channel channel_of(unsigned m)
{
    channel c = {m, 0, 0};
    while (!(m >> c.shift & 1))
        c.shift++;
    c.top = m >> c.shift;
    return c;
}

static unsigned char widen(unsigned v, const channel &c)
{
    return (unsigned char)((((v & c.mask) >> c.shift) * 255 + c.top / 2) / c.top);
}

static bool decode_rows(const unsigned char *in, const bmp_layout *l, plain_bmp *p, char *why)
{
    long long stride = row_stride(l);
    const channel r = channel_of(l->masks[0]), g = channel_of(l->masks[1]), b = channel_of(l->masks[2]);
    for (long long row = 0; row < l->h; row++) {
        const unsigned char *in_row = in + row * stride;
        if (l->bits == 24) {
            memcpy(plain_pixel(p, l, row, 0), in_row, 3 * (size_t)l->w);
            continue;
        }
        for (long long x = 0; x < l->w; x++) {
            if (l->bits <= 8) {
                long long bit = x * l->bits;
                unsigned i = in_row[bit / 8] >> (8 - l->bits - bit % 8) & ((1u << l->bits) - 1);
                if (!put_index(p, l, row, x, i, why))
                    return false;
                continue;
            }
            unsigned v = l->bits == 16 ? le16(in_row + 2 * x) : le32(in_row + 4 * x);
            unsigned char *o = plain_pixel(p, l, row, x);
            o[0] = widen(v, b);
            o[1] = widen(v, g);
            o[2] = widen(v, r);
        }
    }
    return true;
}

// The RLE walk: runs and escapes in order, each against the row and the
// rows left; runs of RLE4 alternate two colours, absolute runs are padded
// to whole 16-bit words.  A run may reach the padded width of the row, as
// ImageMagick writes it; what lies past the picture's width is dropped, as
// other readers do.  What the runs skip keeps colour 0.
static bool decode_rle(const unsigned char *in, long long n, const bmp_layout *l, plain_bmp *p, char *why)
{
    bool four = l->compression == bi_rle4;
    long long at = 0, x = 0, row = 0, padded = row_stride(l) * 8 / l->bits;
    for (long long i = 0; i < l->h; i++)
        for (long long k = 0; k < l->w; k++)
            put_index(p, l, i, k, 0, why);
    for (;;) {
        if (at + 2 > n)
            return say(why, "has RLE pixels that end without an end marker");
        unsigned count = in[at], code = in[at + 1];
        at += 2;
        if (count == 0 && code == 0) {
            x = 0;
            row++;
            continue;
        }
        if (count == 0 && code == 1)
            return true;
        if (count == 0 && code == 2) {
            if (at + 2 > n)
                return say(why, "has RLE pixels that end without an end marker");
            x += in[at];
            row += in[at + 1];
            at += 2;
            if (x > padded || row > l->h)
                return say(why, "has an RLE move to (%lld, %lld), past the end of its %d x %d pixels", x, row, l->w, l->h);
            continue;
        }
        bool absolute = count == 0;
        unsigned pixels = absolute ? code : count;
        long long used = absolute ? (four ? (pixels + 1) / 2 : pixels) : 0;
        if (row >= l->h)
            return say(why, "has RLE pixels past its last row");
        if (x + pixels > padded)
            return say(why, "has an RLE run of %u pixels at x %lld, past the end of its row of %d padded to %lld", pixels,
                       x, l->w, padded);
        if (at + used > n)
            return say(why, "has RLE pixels that end without an end marker");
        long long shown = std::min<long long>(pixels, std::max(0LL, l->w - x));
        for (long long k = 0; k < shown; k++) {
            unsigned byte = absolute ? in[at + (four ? k / 2 : k)] : code;
            unsigned i = !four ? byte : k % 2 ? byte & 15 : byte >> 4;
            if (!put_index(p, l, row, x + k, i, why))
                return false;
        }
        x += pixels;
        at += used + (used & 1);
    }
}

// Checks the whole file and, when it passes, fills plain with its pixels.
static bool picture_ok(const data_file *d, int w, int h, bool exact, plain_bmp *plain, char *why)
{
    bmp_layout l;
    if (!header_ok(d, w, h, exact, &l, why))
        return false;
    bytes in(l.pixels_len);
    if (!read_at(d, l.pixels_at, in.data(), in.size()))
        return say(why, "cannot be read");
    *plain = make_plain(l.w, l.h);
    if (l.compression == bi_rle8 || l.compression == bi_rle4)
        return decode_rle(in.data(), in.size(), &l, plain, why);
    return decode_rows(in.data(), &l, plain, why);
}

// Allegro reads the decoded picture through a packfile over memory; its
// packfiles take their reading calls as a table.
struct memory_file {
    const bytes *b;
    long at;
};

static int mem_getc(void *u)
{
    memory_file *m = (memory_file *)u;
    return m->at < (long)m->b->size() ? (*m->b)[m->at++] : EOF;
}

static long mem_fread(void *p, long n, void *u)
{
    memory_file *m = (memory_file *)u;
    long left = (long)m->b->size() - m->at, got = n < left ? n : left;
    memcpy(p, m->b->data() + m->at, got);
    m->at += got;
    return got;
}

static int mem_fseek(void *u, int offset)
{
    memory_file *m = (memory_file *)u;
    if (offset < 0 || offset > (long)m->b->size() - m->at)
        return -1;
    m->at += offset;
    return 0;
}

static int mem_feof(void *u) { return ((memory_file *)u)->at >= (long)((memory_file *)u)->b->size(); }
static int mem_fclose(void *) { return 0; }
static int mem_ungetc(int c, void *u)
{
    memory_file *m = (memory_file *)u;
    return m->at > 0 ? (m->at--, c) : EOF;
}
static int mem_ferror(void *) { return 0; }
static int mem_putc(int, void *) { return EOF; }
static long mem_fwrite(const void *, long, void *) { return 0; }

static BITMAP *load_plain(const plain_bmp *p)
{
    static const PACKFILE_VTABLE reader = {mem_fclose, mem_getc, mem_ungetc, mem_fread, mem_putc,
                                           mem_fwrite, mem_fseek, mem_feof, mem_ferror};
    memory_file m = {&p->b, 0};
    PACKFILE *f = pack_fopen_vtable(&reader, &m);
    if (!f)
        return NULL;
    BITMAP *bmp = load_bmp_pf(f, NULL);
    pack_fclose(f);
    return bmp;
}

static bool picture_from(BITMAP **bmp, const char *name, int w, int h, bool exact)
{
    char why[why_size];
    data_file d;
    plain_bmp plain;
    *bmp = NULL;
    if (!open_data(name, &d, why))
        return fail_start(name, why);
    bool ok = picture_ok(&d, w, h, exact, &plain, why);
    close(d.fd);
    if (!ok)
        return fail_start(name, why);
    *bmp = load_plain(&plain);
    return *bmp ? true : fail_start(name, "cannot be loaded: out of memory");
}

bool load_picture(BITMAP **bmp, const char *name, int w, int h) { return picture_from(bmp, name, w, h, true); }

bool load_picture_within(BITMAP **bmp, const char *name, int w, int h)
{
    return picture_from(bmp, name, w, h, false);
}

bool check_picture(const char *name, int w, int h, bool exact, char *why)
{
    data_file d;
    plain_bmp plain;
    if (!open_data(name, &d, why))
        return false;
    bool ok = picture_ok(&d, w, h, exact, &plain, why);
    close(d.fd);
    return ok;
}
