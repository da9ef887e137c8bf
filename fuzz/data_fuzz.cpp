// libFuzzer target for the data checks: BMP and WAV files and font
// collections, mostly built from a header whose fields come from the fuzz
// bytes (so most inputs are nearly valid and reach deep into the checks),
// some taken as they come.
// Whatever the check accepts is loaded the game's way; a picture must come
// out of the size its header gives, and a sound of a plain layout must hold
// what Allegro's own reader makes of it, in 16 bits.  The built files reach
// every layout the checks take: palettes, RLE streams walked run by run,
// bit fields, later headers, top-down rows; PCM and float of every width,
// the extensible header, the lengths a writer to a pipe leaves; fonts of
// many table directories, shared and overlapping.  The slowest input of
// the run is reported at its end.
#include "datafile.h"
#include "slowest.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

typedef std::vector<unsigned char> bytes;

static std::string path_bmp, path_wav, path_font;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    alfont_init();
    const char *dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    path_bmp = std::string(dir) + "/data_fuzz." + std::to_string(getpid()) + ".bmp";
    path_wav = std::string(dir) + "/data_fuzz." + std::to_string(getpid()) + ".wav";
    path_font = std::string(dir) + "/data_fuzz." + std::to_string(getpid()) + ".ttc";
    atexit([] {
        remove(path_bmp.c_str());
        remove(path_wav.c_str());
        remove(path_font.c_str());
    });
    return 0;
}

// The fuzz bytes, read from the front; zeros once they run out.
struct input {
    const uint8_t *p;
    size_t n;
    unsigned byte() { return n ? (n--, *p++) : 0; }
    unsigned word() { return byte() | byte() << 8; }
    unsigned long dword() { return word() | (unsigned long)word() << 16; }
};

static void put(bytes &b, unsigned long long v, int n)
{
    for (int i = 0; i < n; i++)
        b.push_back(v >> 8 * i & 255);
}

static void write_file(const std::string &path, const bytes &b)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

// One of the values a field usually holds, or now and then any.
static long pick(input &in, const long *usual, int count)
{
    unsigned c = in.byte();
    return c < 224 ? usual[c % count] : (long)in.dword();
}

static bytes make_bmp(input &in)
{
    static const long headers[] = {40, 40, 40, 12, 108, 124, 0};
    static const long depths[] = {24, 32, 24, 8, 16, 1, 4};
    static const long packs[] = {0, 0, 0, 1, 2, 3, 4};
    long header = pick(in, headers, 7), bits = pick(in, depths, 7) & 0xffff, compression = pick(in, packs, 7);
    unsigned flags = in.byte();
    long w = 1 + in.byte() % 64, h = 1 + in.byte() % 64;
    if (flags & 1)
        h = -h;
    if (flags & 2)
        w = (long)(int)in.dword();
    if (flags & 4)
        h = (long)(int)in.dword();
    // Wrapping arithmetic: the header may claim any size.
    unsigned long long stride = ((unsigned long long)w * bits + 31) / 32 * 4, rows = h < 0 ? -h : h;
    long colours = flags & 16 ? in.word() : 0;
    unsigned long long palette = bits <= 8 && (flags & 64) ? 4ull << bits : 0;
    unsigned long long fields = compression == 3 && header == 40 ? 12 : 0;
    unsigned long long offset = 14 + header + fields + palette + (flags & 8 ? (int)(signed char)in.byte() * 4 : 0);
    unsigned long long image = flags & 32 ? in.dword() : stride * rows;
    bytes b;
    put(b, 0x4d42, 2);
    put(b, offset + stride * rows, 4);
    put(b, 0, 4);
    put(b, offset, 4);
    put(b, header, 4);
    if (header == 12) {
        put(b, w, 2);
        put(b, h, 2);
        put(b, 1, 2);
        put(b, bits, 2);
    } else {
        put(b, w, 4);
        put(b, h, 4);
        put(b, 1, 2);
        put(b, bits, 2);
        put(b, compression, 4);
        put(b, image, 4);
        put(b, 2835, 4);
        put(b, 2835, 4);
        put(b, colours, 4);
        put(b, 0, 4);
        static const long masks[] = {0xff0000, 0xff00, 0xff, 0xf800, 0x7e0, 0x1f, 0x7c00, 0x3e0};
        for (int i = 0; i < 3; i++)
            put(b, pick(in, masks, 8), 4);
    }
    b.resize(header < 12 || header > 124 ? 54 : 14 + header + (header == 40 ? fields : 0));
    // The pixels: the rest of the fuzz bytes, repeated, to the length the
    // header asks for, give or take a little.
    long long want = (long long)(offset + (stride * rows < (1 << 18) ? stride * rows : 0)) + (signed char)in.byte();
    if (want < 0 || want > (1 << 18))
        want = want < 0 ? 0 : 1 << 18;
    size_t rest = in.n;
    while ((long long)b.size() < want)
        b.push_back(rest ? in.p[b.size() % rest] : 0x5a);
    return b;
}

static void fuzz_bmp(const bytes &b)
{
    write_file(path_bmp, b);
    char why[160];
    static const int sizes[][2] = {{100, 100}, {64, 64}, {2100, 1900}};
    for (auto &s : sizes)
        if (check_picture(path_bmp.c_str(), s[0], s[1], true, why)) {
            BITMAP *bmp;
            if (!load_picture(&bmp, path_bmp.c_str(), s[0], s[1]) || bmp->w != s[0] || bmp->h != s[1])
                abort();
            destroy_bitmap(bmp);
        }
    if (check_picture(path_bmp.c_str(), 612, 768, false, why)) {
        BITMAP *bmp;
        if (!load_picture_within(&bmp, path_bmp.c_str(), 612, 768) || bmp->w > 612 || bmp->h > 768)
            abort();
        // The size the header gives is what came out.
        long w = b[14] == 12 ? b[18] | b[19] << 8 : (int)(b[18] | b[19] << 8 | b[20] << 16 | (unsigned)b[21] << 24);
        if (bmp->w != w)
            abort();
        destroy_bitmap(bmp);
    }
}

// A RIFF file of chunks whose kinds and fields come from the fuzz bytes.
static bytes make_wav(input &in, bool *plain)
{
    static const long formats[] = {1, 1, 1, 3, 0xfffe, 7, 0x11};
    static const long channel_counts[] = {1, 2, 1, 2, 6, 8, 0, 9};
    static const long rates[] = {22050, 44100, 8000, 4000, 96000, 192000, 0};
    static const long depths[] = {16, 8, 16, 8, 24, 32, 64};
    static const long subformats[] = {1, 3, 1, 3, 7};
    static const long lengths[] = {0, 0xffffffff, 0x7ffff000, 0x80000000};
    bytes b;
    put(b, 0x46464952, 4);   // RIFF
    put(b, 0, 4);
    put(b, 0x45564157, 4);   // WAVE
    unsigned chunks = 1 + in.byte() % 6, kinds = in.word();
    int fmts = 0, datas = 0;
    *plain = true;
    for (unsigned i = 0; i < chunks; i++) {
        unsigned kind = i == 0 ? 0 : i == 1 ? 1 : (kinds >> 2 * i) & 3;
        static const char *const tags[] = {"fmt ", "data", "LIST", "fact"};
        b.insert(b.end(), tags[kind], tags[kind] + 4);
        size_t len_at = b.size();
        put(b, 0, 4);
        size_t start = b.size();
        if (kind == 0) {
            long channels = pick(in, channel_counts, 8) & 0xffff, bits = pick(in, depths, 7) & 0xffff;
            long rate = pick(in, rates, 7), format = pick(in, formats, 7) & 0xffff;
            unsigned flags = in.byte();
            long align = flags & 1 ? in.word() : (channels * bits / 8) & 0xffff;
            put(b, format, 2);
            put(b, channels, 2);
            put(b, rate, 4);
            put(b, rate * align, 4);
            put(b, align, 2);
            put(b, bits, 2);
            if (format == 0xfffe) {
                put(b, 22, 2);
                put(b, bits, 2);
                put(b, (1u << (channels & 15)) - 1, 4);
                put(b, pick(in, subformats, 5), 2);
                for (int k = 0; k < 14; k++)
                    b.push_back("\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71"[k]);
            }
            if (flags & 2)
                b.resize(b.size() - in.byte() % 16);
            if (flags & 4)
                for (unsigned n = in.byte() % 8; n; n--)
                    b.push_back(in.byte());
            *plain &= b.size() - start == 16 && i == 0 && format == 1 && channels <= 2 && bits <= 16;
            fmts++;
        } else {
            unsigned n = in.word() % 2048;
            for (unsigned k = 0; k < n; k++)
                b.push_back(in.n ? in.p[k % in.n] : k);
            *plain &= kind == 1 && i == 1 && n % 2 == 0;
            datas += kind == 1;
        }
        unsigned len = b.size() - start, lie = in.byte();
        if (lie >= 240)
            len = in.dword();   // a lie
        else if (lie >= 200)
            len = lengths[lie % 4];   // a writer to a pipe
        else if (len % 2)
            b.push_back(0);
        *plain &= lie < 200;
        for (int k = 0; k < 4; k++)
            b[len_at + k] = len >> 8 * k & 255;
    }
    unsigned long riff = b.size() - 8;
    unsigned lie = in.byte();
    if (lie >= 240)
        riff = in.dword();
    else if (lie >= 200)
        riff = lengths[lie % 4];
    *plain &= lie < 200;
    for (int k = 0; k < 4; k++)
        b[4 + k] = riff >> 8 * k & 255;
    *plain &= chunks == 2 && fmts == 1 && datas == 1;
    return b;
}

static void fuzz_wav(const bytes &b, bool plain)
{
    write_file(path_wav, b);
    char why[160];
    if (!check_sound(path_wav.c_str(), 10, why))
        return;
    SAMPLE *s;
    if (!load_sound(&s, path_wav.c_str(), 10))
        abort();
    if (s->bits != 16)
        abort();
    if (plain) {
        SAMPLE *a = load_sample(path_wav.c_str());
        if (!a || a->stereo != s->stereo || a->freq != s->freq || a->len != s->len)
            abort();
        size_t n = (size_t)s->len * (s->stereo ? 2 : 1);
        for (size_t i = 0; i < n; i++) {
            unsigned want = a->bits == 8 ? ((unsigned char *)a->data)[i] << 8 : ((unsigned short *)a->data)[i];
            if (((unsigned short *)s->data)[i] != want)
                abort();
        }
        destroy_sample(a);
    }
    destroy_sample(s);
}

static void be32(bytes &b, unsigned long v)
{
    for (int i = 3; i >= 0; i--)
        b.push_back(v >> 8 * i & 255);
}

// A font collection: its fonts point at a few table directories, placed
// apart, shared or overlapping as the fuzz bytes say; each holds records of
// the usual tags, most of them inside the file.
static bytes make_ttc(input &in)
{
    static const char *const tags[] = {"head", "hhea", "cmap", "glyf", "loca", "maxp", "CFF ", "OS/2"};
    unsigned fonts = 1 + in.byte() % 16, dirs = 1 + in.byte() % 4, step = in.byte() % 2 ? 16 * in.byte() : in.word();
    if (in.byte() >= 240)
        fonts = in.dword();
    bytes b = {'t', 't', 'c', 'f', 0, 1, 0, 0};
    be32(b, fonts);
    unsigned long start = 12 + 4 * (fonts < 64 ? fonts : 64);
    for (unsigned i = 0; i < fonts && i < 64; i++)
        be32(b, start + step * (in.byte() % dirs));
    for (unsigned d = 0; d < dirs; d++) {
        b.resize(start + step * d);
        unsigned tables = in.byte() >= 240 ? in.word() : in.byte() % 16;
        be32(b, 0x10000);
        b.push_back(tables >> 8);
        b.push_back(tables & 255);
        b.resize(b.size() + 6);
        for (unsigned t = 0; t < tables && b.size() < 4096; t++) {
            const char *tag = tags[in.byte() % 8];
            b.insert(b.end(), tag, tag + 4);
            be32(b, 0);
            be32(b, in.byte() < 224 ? in.word() : in.dword());
            be32(b, in.byte() < 224 ? in.word() : in.dword());
        }
    }
    for (size_t rest = in.n, k = 0; rest && k < 2048; k++)
        b.push_back(in.p[k % rest]);
    return b;
}

static void fuzz_font(const bytes &b)
{
    write_file(path_font, b);
    char why[160];
    if (!check_font(path_font.c_str(), why))
        return;
    ALFONT_FONT *f;
    if (load_font(&f, path_font.c_str()))
        alfont_destroy_font(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    timed(data, size, [&] {
        input in = {data + 1, size - 1};
        bool plain = false;
        switch (data[0] % 6) {
        case 0:
            fuzz_bmp(bytes(in.p, in.p + in.n));
            break;
        case 1:
            fuzz_wav(bytes(in.p, in.p + in.n), false);
            break;
        case 2:
            fuzz_bmp(make_bmp(in));
            break;
        case 3: {
            bytes b = make_wav(in, &plain);
            fuzz_wav(b, plain);
            break;
        }
        case 4:
            fuzz_font(bytes(in.p, in.p + in.n));
            break;
        default:
            fuzz_font(make_ttc(in));
        }
    });
    return 0;
}
