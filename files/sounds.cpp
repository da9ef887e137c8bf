// The sounds: WAV files of integer PCM (8, 16, 24 or 32 bits) or IEEE float
// (32 or 64 bits), plain or in the extensible header, 1 to 8 channels,
// 4 to 192 kHz.  The RIFF chunks are walked up to the sound data before
// anything is read, so a refusal names its true cause and costs only the
// headers; then the samples are converted to the 16 bits the mixer plays,
// at the file's own rate: one channel stays mono, two stay stereo, more are
// mixed down to mono (the game plays every sound at the centre).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>
#include "datafile.h"

struct wav_format {
    unsigned tag, channels, rate, bits, align;
    long long data_at, data_len;
};

enum { tag_pcm = 1, tag_float = 3, tag_extensible = 0xfffe };

// A writer that cannot seek back, writing to a pipe, leaves one of these in
// place of a length it did not know.
static bool streaming_length(unsigned len)
{
    return len == 0 || len == 0xffffffffu || len == 0x7ffff000u || len == 0x80000000u;
}

static const char *codec_name(unsigned tag)
{
    switch (tag) {
    case 2: return "MS ADPCM";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x11: return "IMA ADPCM";
    case 0x31: return "GSM 6.10";
    case 0x50: return "MPEG";
    case 0x55: return "MP3";
    default: return NULL;
    }
}

static bool say_codec(char *why, unsigned tag)
{
    if (const char *name = codec_name(tag))
        return say(why, "is %s sound (format 0x%x), not PCM or float", name, tag);
    return say(why, "is sound of format 0x%x, not PCM or float", tag);
}

// The extensible header keeps the true format in the first two bytes of its
// sub-format.
static bool wav_format_ok(const unsigned char *c, unsigned len, wav_format *fmt, char *why)
{
    if (len < 16)
        return say(why, "has a format chunk of %u bytes, shorter than the 16 of PCM", len);
    fmt->tag = le16(c);
    fmt->channels = le16(c + 2);
    fmt->rate = le32(c + 4);
    fmt->align = le16(c + 12);
    fmt->bits = le16(c + 14);
    if (fmt->tag == tag_extensible) {
        if (len < 40)
            return say(why, "has an extensible format chunk of %u bytes, shorter than its 40", len);
        fmt->tag = le16(c + 24);
    }
    if (fmt->tag != tag_pcm && fmt->tag != tag_float)
        return say_codec(why, fmt->tag);
    if (fmt->tag == tag_pcm && fmt->bits != 8 && fmt->bits != 16 && fmt->bits != 24 && fmt->bits != 32)
        return say(why, "is %u-bit PCM, expected 8, 16, 24 or 32 bits", fmt->bits);
    if (fmt->tag == tag_float && fmt->bits != 32 && fmt->bits != 64)
        return say(why, "is %u-bit float, expected 32 or 64 bits", fmt->bits);
    if (fmt->channels < 1 || fmt->channels > 8)
        return say(why, "has %u channels, expected 1 to 8", fmt->channels);
    if (fmt->rate < 4000 || fmt->rate > 192000)
        return say(why, "has a sample rate of %u Hz, expected 4000 to 192000", fmt->rate);
    if (fmt->align != fmt->channels * fmt->bits / 8)
        return say(why, "has a block align of %u, but %u channels of %u bits take %u", fmt->align, fmt->channels,
                   fmt->bits, fmt->channels * fmt->bits / 8);
    return true;
}

enum { most_chunks = 64 };

// The chunk whose header h is, at byte at: by its tag when that can be
// printed, else by its place.
static const char *chunk_part(char *part, size_t n, const unsigned char *h, long long at)
{
    if (is_tag(h))
        snprintf(part, n, "its '%.4s' chunk", (const char *)h);
    else
        snprintf(part, n, "its chunk at byte %lld", at);
    return part;
}

// Whether whole chunks begin at byte at and run on to the end of the RIFF
// data or of the file, or on past as many chunks as a header may have:
// what a sound's samples never do by chance.
static bool chunks_follow(const data_file *d, long long at, long long end)
{
    for (int n = 0; n < most_chunks; n++) {
        unsigned char h[8];
        if (at + 8 > d->size || !read_at(d, at, h, 8) || !is_tag(h))
            return false;
        unsigned len = le32(h + 4);
        if (at + 8 + len > d->size)
            return false;
        at += 8 + len + (len & 1);
        if (at >= d->size || at >= end)
            return true;
    }
    return true;
}

// A streaming length, or one past the end of the file (a copy cut short),
// means the sound runs to the end of the file in whole frames, unless
// chunks follow the data chunk's header: a writer to a pipe appends none.
// Then a length of 0 is a chunk without samples, and any other runs over
// the chunks.
static bool wav_data_ok(const data_file *d, unsigned len, long long end, wav_format *fmt, int max_seconds, char *why)
{
    long long at = fmt->data_at - 8;
    fmt->data_len = len;
    if (streaming_length(len) || fmt->data_at + len > d->size) {
        bool followed = chunks_follow(d, fmt->data_at, end);
        if (followed && len != 0)
            return say(why, "has a sound data chunk of %u bytes at byte %lld, past the chunk after it at byte %lld", len,
                       at, fmt->data_at);
        fmt->data_len = followed ? 0 : (d->size - fmt->data_at) / fmt->align * fmt->align;
    }
    if (fmt->data_len == 0)
        return say(why, "has a sound data chunk at byte %lld that holds no samples", at);
    if (fmt->data_len % fmt->align)
        return say(why, "has %lld bytes of sound data, not whole frames of %u bytes", fmt->data_len, fmt->align);
    long long frames = fmt->data_len / fmt->align;
    if (frames > (long long)max_seconds * fmt->rate)
        return say(why, "lasts %lld s, longer than the %d s it may", frames / fmt->rate, max_seconds);
    // Far more than the music needs even at 192 kHz in 16 bits; a bound on
    // what is read and converted, so that any sound loads within a second.
    const long long most_bytes = 256LL << 20;
    if (fmt->data_len > most_bytes)
        return say(why, "has %lld MB of sound data, more than the %lld MB a sound may have", fmt->data_len >> 20,
                   most_bytes >> 20);
    return true;
}

// A walk over the RIFF chunks up to the sound data: every chunk inside the
// file and inside the RIFF length (a streaming one reaches to the end of the
// file), a pad byte after each of odd length, one format chunk ahead of the
// data.  Chunks after the data are not read.  Only the sound data may run
// past the end of the file: a writer to a pipe cannot seek back to give its
// length.
static bool wav_header_ok(const data_file *d, int max_seconds, wav_format *fmt, char *why)
{
    unsigned char h[40];
    char part[64];
    if (d->size < 12 || !read_at(d, 0, h, 12) || memcmp(h, "RIFF", 4) || memcmp(h + 8, "WAVE", 4))
        return say(why, "not a WAV sound");
    unsigned riff = le32(h + 4);
    long long end = streaming_length(riff) ? d->size : 8 + (long long)riff;
    bool have_format = false;
    long long at = 12;
    for (int n = 0; n < most_chunks && at + 8 <= end; n++) {
        if (!read_at(d, at, h, 8)) {
            snprintf(part, sizeof part, "the header of its chunk at byte %lld", at);
            return say_truncated(why, d->size, part, at + 8);
        }
        unsigned len = le32(h + 4);
        long long body = at + 8;
        if (!memcmp(h, "data", 4)) {
            if (!have_format)
                return say(why, "has its sound data before its format chunk");
            fmt->data_at = body;
            if (!wav_data_ok(d, len, end, fmt, max_seconds, why))
                return false;
            if (body + fmt->data_len > end)
                return say(why, "has a chunk of %u bytes at byte %lld, past the end of its RIFF data (%lld bytes)",
                           len, at, end);
            return true;
        }
        if (body + len > d->size)
            return say_truncated(why, d->size, chunk_part(part, sizeof part, h, at), body + len);
        if (body + len > end)
            return say(why, "has a chunk of %u bytes at byte %lld, past the end of its RIFF data (%lld bytes)", len,
                       at, end);
        if (!memcmp(h, "fmt ", 4)) {
            if (have_format)
                return say(why, "has two format chunks");
            unsigned want = len < 40 ? len : 40;
            if (want >= 16 && !read_at(d, body, h, want))
                return say(why, "cannot be read");
            if (!wav_format_ok(h, len, fmt, why))
                return false;
            have_format = true;
        }
        at = body + len + (len & 1);
    }
    if (at + 8 <= end)
        return say(why, "has more than %d chunks before its sound data", most_chunks);
    return say(why, have_format ? "has no sound data chunk" : "has no format chunk");
}

// One sample as a signed 16-bit value: 8 bits exactly, 24 and 32 rounded
// to the nearest, float scaled so that 16-bit sound stored as float comes
// back exactly and held within range rather than wrapped.
static long sample16(const unsigned char *p, const wav_format *fmt)
{
    long long v;
    if (fmt->tag == tag_float) {
        double x;
        if (fmt->bits == 32) {
            float f;
            uint32_t u = le32(p);
            memcpy(&f, &u, 4);
            x = f;
        } else {
            uint64_t u = le32(p) | (uint64_t)le32(p + 4) << 32;
            memcpy(&x, &u, 8);
        }
        if (!(x == x))
            return 0;
        x = std::nearbyint(x * 32768);
        return x > 32767 ? 32767 : x < -32768 ? -32768 : (long)x;
    }
    switch (fmt->bits) {
    case 8: return ((long)p[0] - 128) * 256;
    case 16: return (int16_t)le16(p);
    case 24: v = (((int32_t)(p[0] << 8 | p[1] << 16 | (uint32_t)p[2] << 24) >> 8) + 128) >> 8; break;
    default: v = ((long long)(int32_t)le32(p) + 32768) >> 16; break;
    }
    return v > 32767 ? 32767 : v;
}

// Frames into the sample's 16-bit values, which Allegro keeps offset by
// 0x8000; more than two channels are averaged into one.
static void convert_frames(const unsigned char *in, long long frames, const wav_format *fmt, unsigned short *out)
{
    unsigned size = fmt->bits / 8, n = fmt->channels;
    if (fmt->tag == tag_pcm && fmt->bits == 16 && n <= 2) {   // the common case, at the pace of memory
        for (long long i = 0; i < frames * n; i++)
            out[i] = (unsigned short)(le16(in + 2 * i) ^ 0x8000);
        return;
    }
    for (long long f = 0; f < frames; f++, in += fmt->align) {
        if (n <= 2) {
            for (unsigned c = 0; c < n; c++)
                *out++ = (unsigned short)(sample16(in + c * size, fmt) + 0x8000);
            continue;
        }
        long sum = 0;
        for (unsigned c = 0; c < n; c++)
            sum += sample16(in + c * size, fmt);
        *out++ = (unsigned short)(std::lround((double)sum / n) + 0x8000);
    }
}

// The checked data, read a block at a time: a long sound of many channels
// would take several times its converted size whole.
static SAMPLE *read_sound(const data_file *d, const wav_format *fmt)
{
    long long frames = fmt->data_len / fmt->align;
    bool stereo = fmt->channels == 2;
    SAMPLE *s = create_sample(16, stereo ? TRUE : FALSE, fmt->rate, (int)frames);
    if (!s)
        return NULL;
    const long long block_frames = (1 << 20) / fmt->align;
    std::vector<unsigned char> block((size_t)block_frames * fmt->align);
    unsigned short *out = (unsigned short *)s->data;
    for (long long done = 0; done < frames; done += block_frames) {
        long long n = frames - done < block_frames ? frames - done : block_frames;
        if (!read_at(d, fmt->data_at + done * fmt->align, block.data(), n * fmt->align)) {
            destroy_sample(s);
            return NULL;
        }
        convert_frames(block.data(), n, fmt, out + done * (stereo ? 2 : 1));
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
