// The game's window and how its picture reaches it.  Allegro's X driver
// keeps its own 1024 x 768 window; the game makes that window the size of
// a monitor (or lets the player size it), scales the picture itself into an image of
// the picture's rectangle and puts that image there.  The window's black
// background makes the bars, which the X server paints, so no frame sends
// them.  Allegro's screen bitmap is never drawn on: every drawing on it
// would go to the window unscaled.
#include <allegro.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#if defined(__x86_64__)
#include <immintrin.h>
#define picking 1
#else
#define picking 0
#endif
#include "datafile.h"
#include "display.h"

area picture_area(int w, int h)
{
    int pw = std::min(w, h * picture_w / picture_h);
    int ph = std::min(h, w * picture_h / picture_w);
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

axis_map map_axis(int source, int target)
{
    axis_map m;
    m.from.resize(target);
    m.weight.resize(target);
    int k = std::max(1, (target + source - 1) / source);
    double step = double(source) * k / target;
    for (int i = 0; i < target; i++) {
        // The target pixel's centre in the source magnified k times.
        double q = std::max(0.0, (i + 0.5) * step - 0.5);
        int j = int(q);
        int a = j / k, b = std::min((j + 1) / k, source - 1);
        int w = a == b ? 0 : int((q - j) * 256 + 0.5);
        if (w == 256) {
            a = b;
            w = 0;
        }
        m.from[i] = a;
        m.weight[i] = w;
    }
    return m;
}

static void set_picks(scaler &s)
{
    s.pick.clear();
    s.weight_x4.clear();
    s.picked = 0;
    if (!picking || !__builtin_cpu_supports("avx2"))
        return;
    std::vector<uint32_t> pick(s.dw);
    for (int i = 0; i < s.dw; i++) {
        pick[i] = s.x.from[i] - s.x.from[i & ~7];
        if (pick[i] + 1 > 7)
            return;   // shrunk, or magnified too little
    }
    s.pick = pick;
    while (s.picked + 8 <= s.dw && s.x.from[s.picked] + 8 <= s.sw)
        s.picked += 8;
    for (int i = 0; i < s.dw; i++)
        s.weight_x4.insert(s.weight_x4.end(), 4, s.weight_x[i]);
}

void set_scaler(scaler &s, int sw, int sh, int dw, int dh)
{
    s.sw = sw;
    s.sh = sh;
    s.dw = dw;
    s.dh = dh;
    s.x = map_axis(sw, dw);
    s.y = map_axis(sh, dh);
    s.weight_x.assign(s.x.weight.begin(), s.x.weight.end());
    for (int i = 0; i < 2; i++) {
        s.rows[i].assign(dw, 0);
        s.row_of[i] = -1;
    }
    s.row.assign(sw + 1, 0);
    s.target.assign(dw, 0);
    s.pairs.assign(2 * size_t(dw), 0);
    set_picks(s);
}

// The scaler's loops, also compiled for the wider vectors of processors
// newer than the build assumes, the fitting copy picked at start-up.  Not
// under ThreadSanitizer: the loader picks the copy before its runtime is
// up, and the instrumented chooser crashes.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define wide_vectors __attribute__((target_clones("avx2", "default")))
#else
#define wide_vectors
#endif

// Pixels mixed byte by byte, out = (p (256 - w) + q w) / 256: loops of
// 16-bit products, which the compiler turns into vector instructions.  A
// weight of 0 gives p exactly; byte 3, unused by Allegro's 32-bit pixels
// and by the desktop, stays 0.  Two rows with one weight:
wide_vectors static void mix_rows(const uint32_t *p, const uint32_t *q, uint16_t w, uint32_t *out, int n)
{
    const uint8_t *a = reinterpret_cast<const uint8_t *>(p), *b = reinterpret_cast<const uint8_t *>(q);
    uint8_t *o = reinterpret_cast<uint8_t *>(out);
    uint16_t v = 256 - w;
    for (int i = 0; i < 4 * n; i++)
        o[i] = uint8_t((a[i] * v + b[i] * w) >> 8);
}

// Each target pixel's two source pixels, side by side as gather leaves
// them, mixed with its weight.
wide_vectors static void mix_pairs(const uint32_t *pairs, const uint16_t *w, uint32_t *out, int n)
{
    const uint8_t *a = reinterpret_cast<const uint8_t *>(pairs);
    uint8_t *o = reinterpret_cast<uint8_t *>(out);
    for (int i = 0; i < n; i++)
        for (int c = 0; c < 4; c++)
            o[4 * i + c] = uint8_t((a[8 * i + c] * (256 - w[i]) + a[8 * i + 4 + c] * w[i]) >> 8);
}

// Each target pixel's first source pixel and the one after it, taken in
// one load from a copy of the row with a pixel to spare at its end.
wide_vectors static void gather(const uint32_t *in, const int *from, uint32_t *pairs, int n)
{
    for (int i = 0; i < n; i++)
        memcpy(pairs + 2 * i, in + from[i], 8);
}

#if picking
// Four pixels' bytes mixed as mix_pairs mixes them, in 16-bit lanes.
__attribute__((target("avx2"))) static __m256i mix_four(__m128i p, __m128i q, const uint16_t *w)
{
    __m256i wq = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w));
    __m256i wp = _mm256_sub_epi16(_mm256_set1_epi16(256), wq);
    __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(p), wp),
                                   _mm256_mullo_epi16(_mm256_cvtepu8_epi16(q), wq));
    return _mm256_srli_epi16(sum, 8);
}

// Eight target pixels at a time, mixed as mix_pairs does, byte for byte:
// their pairs picked out of the eight source pixels from the group's
// first with one permutation each, instead of gathered one by one.
__attribute__((target("avx2"))) static void pick_across(const scaler &s, const uint32_t *in, uint32_t *out)
{
    const __m256i one = _mm256_set1_epi32(1);
    for (int i = 0; i < s.picked; i += 8) {
        __m256i pick = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(&s.pick[i]));
        __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + s.x.from[i]));
        __m256i p = _mm256_permutevar8x32_epi32(eight, pick);
        __m256i q = _mm256_permutevar8x32_epi32(eight, _mm256_add_epi32(pick, one));
        const uint16_t *w = &s.weight_x4[4 * size_t(i)];
        __m256i low = mix_four(_mm256_castsi256_si128(p), _mm256_castsi256_si128(q), w);
        __m256i high = mix_four(_mm256_extracti128_si256(p, 1), _mm256_extracti128_si256(q, 1), w + 16);
        // packus works within each 128-bit half: put the four pairs back in order.
        __m256i mixed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), mixed);
    }
}
#endif

// Source row `in` scaled across into out: the groups of eight picked
// from it where they lie within it, the rest gathered from the scaler's
// copy of its tail, which has a pixel to spare.
static void scale_across(scaler &s, const uint32_t *in, uint32_t *out)
{
    int done = s.picked;
#if picking
    if (done)
        pick_across(s, in, out);
#endif
    int rest = s.dw - done;
    if (rest > 0) {
        int tail = s.x.from[done];
        memcpy(s.row.data() + tail, in + tail, (s.sw - tail) * sizeof *in);
        s.row[s.sw] = s.row[s.sw - 1];
        gather(s.row.data(), s.x.from.data() + done, s.pairs.data(), rest);
        mix_pairs(s.pairs.data(), s.weight_x.data() + done, out + done, rest);
    }
}

static const uint32_t *source_row(BITMAP *src, int y)
{
    return reinterpret_cast<const uint32_t *>(src->line[y]);
}

// Source row y scaled across, into `into` where given, else into the
// scaler's own room; kept until a row of the same parity is needed: the
// rows a target row mixes are always of different parity.
static const uint32_t *scaled_row(scaler &s, BITMAP *src, int y, uint32_t *into)
{
    if (s.sw == s.dw)
        return source_row(src, y);
    if (s.row_of[y & 1] == y)
        return s.kept[y & 1];
    uint32_t *out = into ? into : s.rows[y & 1].data();
    scale_across(s, source_row(src, y), out);
    s.row_of[y & 1] = y;
    s.kept[y & 1] = out;
    return out;
}

// A target row that repeats a source row is where that row is scaled
// across, when it is the first to need it or the next after a mixed row
// that does: most of the rows a whole factor repeats are then written once,
// not scaled aside and copied.  Only where the rows stay, though: without a
// place for the next row, out is used once and kept rows stay in the
// scaler's own room.
const uint32_t *scale_row(scaler &s, BITMAP *src, int j, uint32_t *out, uint32_t *next)
{
    if (j == 0)
        s.row_of[0] = s.row_of[1] = -1;
    int a = s.y.from[j];
    uint32_t w = s.y.weight[j];
    if (!w)
        return scaled_row(s, src, a, next ? out : NULL);
    bool next_repeats = next && j + 1 < s.dh && s.y.weight[j + 1] == 0 && s.y.from[j + 1] == a + 1;
    const uint32_t *p = scaled_row(s, src, a, NULL);
    mix_rows(p, scaled_row(s, src, a + 1, next_repeats ? next : NULL), w, out, s.dw);
    return out;
}

void scale(scaler &s, BITMAP *src, uint32_t *dst, int pitch)
{
    for (int j = 0; j < s.dh; j++, dst += pitch) {
        const uint32_t *p = scale_row(s, src, j, dst, j + 1 < s.dh ? dst + pitch : NULL);
        if (p != dst)
            memcpy(dst, p, s.dw * sizeof *dst);
    }
}

// One colour field of mask m, from the 8-bit channel at bit `from` of the
// source pixel: the shifts that move the channel's top bit onto the
// field's, and the bits the channel fills.
static bool set_field(pixel_format &f, int t, unsigned long m, int from, int bits, unsigned long &used)
{
    if (m == 0 || m >> bits || (m & used))
        return false;
    int low = __builtin_ctzl(m), width = __builtin_popcountl(m);
    if ((m >> low) + 1 != 1ul << width || width > 16)
        return false;   // not one run of bits
    used |= m;
    int move = from + 7 - (low + width - 1);
    f.down[t] = std::max(move, 0);
    f.up[t] = std::max(-move, 0);
    unsigned long below = width > 8 ? ((1ul << (width - 8)) - 1) << low : 0;
    f.mask[t] = uint32_t(m & ~below);
    f.fill |= uint32_t(below);
    return true;
}

bool set_pixel_format(pixel_format &f, int bits_per_pixel, unsigned long red, unsigned long green,
                      unsigned long blue, bool msb_first)
{
    if (bits_per_pixel != 16 && bits_per_pixel != 32)
        return false;
    f.bytes = bits_per_pixel / 8;
    const uint16_t one = 1;
    bool processor_msb = *reinterpret_cast<const unsigned char *>(&one) == 0;
    f.swap = msb_first != processor_msb;
    f.fill = 0;
    unsigned long used = 0;
    return set_field(f, 0, red, _rgb_r_shift_32, bits_per_pixel, used) &&
           set_field(f, 1, green, _rgb_g_shift_32, bits_per_pixel, used) &&
           set_field(f, 2, blue, _rgb_b_shift_32, bits_per_pixel, used);
}

// The loops also compiled per size and byte order, so each runs without a
// test per pixel; the shifts and masks are taken out of f first, as a
// store through out could change f for all the compiler knows, which would
// keep the loop from being vectorised.
template <typename pixel, bool swap>
wide_vectors static void store_row(const pixel_format &f, const uint32_t *__restrict in, unsigned char *out, int n)
{
    int down[3], up[3];
    uint32_t mask[3], fill = f.fill;
    std::copy(f.down, f.down + 3, down);
    std::copy(f.up, f.up + 3, up);
    std::copy(f.mask, f.mask + 3, mask);
    pixel *__restrict o = reinterpret_cast<pixel *>(out);
    for (int i = 0; i < n; i++) {
        uint32_t c = in[i], v = 0;
        for (int t = 0; t < 3; t++)
            v |= (c >> down[t] << up[t]) & mask[t];
        v |= (v >> 8) & fill;
        if (swap)
            v = sizeof(pixel) == 2 ? __builtin_bswap16(uint16_t(v)) : __builtin_bswap32(v);
        o[i] = pixel(v);
    }
}

void convert_row(const pixel_format &f, const uint32_t *in, unsigned char *out, int n)
{
    if (f.bytes == 2 && f.swap)
        store_row<uint16_t, true>(f, in, out, n);
    else if (f.bytes == 2)
        store_row<uint16_t, false>(f, in, out, n);
    else if (f.swap)
        store_row<uint32_t, true>(f, in, out, n);
    else
        store_row<uint32_t, false>(f, in, out, n);
}

// Each row packed while it is still in the cache; a row that shows the
// same source row as the one above, unmixed, is that row's copy.
void scale_packed(scaler &s, BITMAP *src, const pixel_format &f, unsigned char *dst, int pitch)
{
    for (int j = 0; j < s.dh; j++, dst += pitch) {
        if (j && !s.y.weight[j] && !s.y.weight[j - 1] && s.y.from[j] == s.y.from[j - 1])
            memcpy(dst, dst - pitch, size_t(s.dw) * f.bytes);
        else
            convert_row(f, scale_row(s, src, j, s.target.data(), NULL), dst, s.dw);
    }
}

int to_picture(int pos, int start, int size, int full)
{
    if (pos < start)
        return -1;
    if (pos >= start + size)
        return full;
    return int((2 * int64_t(pos - start) + 1) * full / (2 * int64_t(size)));
}

// The window's state.  The input thread reads `shown` and sets `resized`;
// both sides hold Allegro's X lock (lock_x) there.
static bool started;
static bool windowed;
static area shown;                 // the picture's rectangle in the window
static int window_w, window_h;     // as the picture was last fitted to it
static bool resized;               // the window may have changed since
static std::atomic<unsigned> changes;   // presents and sizes, for display_changes
static scaler scaling;
static BITMAP *last;               // the picture as last presented
static XImage *image;              // the picture's rectangle, scaled
static XShmSegmentInfo segment;
static bool shared;                // image lives in memory shared with the server
static bool put_pending;           // the server may still be reading image
static bool direct;                // the scaler writes image's pixels as they are
static bool packed;                // else its pixels are packed in `format`
static pixel_format format;
static std::vector<uint32_t> staged;   // else the scaled picture, converted after

static Display *dpy() { return _xwin.display; }

// --- The monitor --------------------------------------------------------

// A monitor's place on the root window.
struct monitor {
    int x, y, w, h;
    bool primary;
};

static std::vector<monitor> randr_monitors()
{
    std::vector<monitor> out;
    int event, error, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy(), &event, &error) || !XRRQueryVersion(dpy(), &major, &minor) ||
        major * 100 + minor < 105)
        return out;
    int n = 0;
    XRRMonitorInfo *m = XRRGetMonitors(dpy(), DefaultRootWindow(dpy()), True, &n);
    for (int i = 0; i < n; i++)
        out.push_back({m[i].x, m[i].y, m[i].width, m[i].height, m[i].primary != 0});
    if (m)
        XRRFreeMonitors(m);
    return out;
}

static std::vector<monitor> xinerama_heads()
{
    std::vector<monitor> out;
    int event, error, n = 0;
    if (!XineramaQueryExtension(dpy(), &event, &error) || !XineramaIsActive(dpy()))
        return out;
    XineramaScreenInfo *s = XineramaQueryScreens(dpy(), &n);
    for (int i = 0; i < n; i++)
        out.push_back({s[i].x_org, s[i].y_org, s[i].width, s[i].height, i == 0});
    if (s)
        XFree(s);
    return out;
}

// The monitor under the pointer, else the primary one, else the root.
static monitor pick_monitor()
{
    std::vector<monitor> all = randr_monitors();
    if (all.empty())
        all = xinerama_heads();
    Window root = DefaultRootWindow(dpy()), child;
    int px = -1, py = -1, wx, wy;
    unsigned mask;
    XQueryPointer(dpy(), root, &root, &child, &px, &py, &wx, &wy, &mask);
    for (const monitor &m : all)
        if (px >= m.x && px < m.x + m.w && py >= m.y && py < m.y + m.h)
            return m;
    for (const monitor &m : all)
        if (m.primary)
            return m;
    if (!all.empty())
        return all[0];
    int s = DefaultScreen(dpy());
    return {0, 0, DisplayWidth(dpy(), s), DisplayHeight(dpy(), s), true};
}

// --- The window ---------------------------------------------------------

static void set_atom_property(Window w, const char *name, const char *value)
{
    Atom v = XInternAtom(dpy(), value, False);
    XChangeProperty(dpy(), w, XInternAtom(dpy(), name, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&v), 1);
}

// Before the window is first mapped: a window manager then shows it
// without a frame, over the whole monitor it stands on.
static void ask_for_full_screen(Window w)
{
    long motif[5] = {2, 0, 0, 0, 0};   // decorations given: none
    Atom hints = XInternAtom(dpy(), "_MOTIF_WM_HINTS", False);
    XChangeProperty(dpy(), w, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char *>(motif), 5);
    set_atom_property(w, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
}

// Where the window is first shown, and that it may be any size from half
// the picture's up: a manager may refuse full screen to a window whose
// hints forbid the monitor's size.
static void set_size_hints(const area &a)
{
    XSizeHints *h = XAllocSizeHints();
    if (!h)
        return;
    h->flags = PMinSize | PPosition | USPosition | PSize | USSize;
    h->x = a.x;
    h->y = a.y;
    h->width = a.w;
    h->height = a.h;
    h->min_width = picture_w / 2;
    h->min_height = picture_h / 2;
    XSetWMNormalHints(dpy(), _xwin.wm_window, h);
    XFree(h);
}

// A player's window: the picture's own size where the monitor has room,
// else the monitor's largest 4:3 rectangle.
static area window_place(const monitor &m)
{
    if (!windowed)
        return {m.x, m.y, m.w, m.h};
    area a = m.w >= picture_w && m.h >= picture_h ? area{0, 0, picture_w, picture_h} : picture_area(m.w, m.h);
    return {m.x + (m.w - a.w) / 2, m.y + (m.h - a.h) / 2, a.w, a.h};
}

// Allegro's driver maps its window inside set_gfx_mode, at the mode's size
// and with hints that pin it there.  It is handed a window of its own to
// do that to: an unseen child of the game's, so the game's window is first
// mapped by the game, already in its place.
static Window make_stand_in(Window parent)
{
    XSetWindowAttributes a;
    a.event_mask = StructureNotifyMask;   // Allegro waits for its MapNotify
    return XCreateWindow(dpy(), parent, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
}

// The 32-bit items (atoms, windows) of a property of the root, none where
// it is missing.
static std::vector<Atom> root_list(const char *name, Atom type)
{
    std::vector<Atom> out;
    Atom got;
    int format;
    unsigned long n, left;
    unsigned char *data = NULL;
    if (XGetWindowProperty(dpy(), DefaultRootWindow(dpy()), XInternAtom(dpy(), name, False), 0, 4096, False,
                           type, &got, &format, &n, &left, &data) == Success &&
        data && got == type && format == 32)
        out.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + n);
    if (data)
        XFree(data);
    return out;
}

static bool manager_supports(const char *what)
{
    std::vector<Atom> all = root_list("_NET_SUPPORTED", XA_ATOM);
    return std::find(all.begin(), all.end(), XInternAtom(dpy(), what, False)) != all.end();
}

// A request to the window manager about the game's mapped window.
static void tell_manager(const char *what, long a, long b, long c, long d, long e)
{
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = _xwin.wm_window;
    ev.xclient.message_type = XInternAtom(dpy(), what, False);
    ev.xclient.format = 32;
    long data[5] = {a, b, c, d, e};
    memcpy(ev.xclient.data.l, data, sizeof data);
    XSendEvent(dpy(), DefaultRootWindow(dpy()), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Where the manager numbers the monitor: Xinerama's order; -1 if not there.
static int xinerama_index(const monitor &m)
{
    std::vector<monitor> heads = xinerama_heads();
    for (size_t i = 0; i < heads.size(); i++)
        if (heads[i].x == m.x && heads[i].y == m.y && heads[i].w == m.w && heads[i].h == m.h)
            return int(i);
    return -1;
}

// A manager need not read the state property of a window it already shows
// again: it is asked, and told which monitor to fill where it can be.
static void ask_manager_for_full_screen(const monitor &m)
{
    if (root_list("_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty())
        return;
    enum { add = 1, from_application = 1 };
    int i = xinerama_index(m);
    if (i >= 0 && manager_supports("_NET_WM_FULLSCREEN_MONITORS"))
        tell_manager("_NET_WM_FULLSCREEN_MONITORS", i, i, i, i, from_application);
    tell_manager("_NET_WM_STATE", add, long(XInternAtom(dpy(), "_NET_WM_STATE_FULLSCREEN", False)), 0,
                 from_application, 0);
}

// --- The image ----------------------------------------------------------

static void free_image()
{
    if (!image)
        return;
    if (shared) {
        XShmDetach(dpy(), &segment);
        XSync(dpy(), False);
        shmdt(segment.shmaddr);
    }
    XDestroyImage(image);   // frees the pixels too where they are not shared
    image = NULL;
}

static bool attach_refused;
static int note_refusal(Display *, XErrorEvent *)
{
    attach_refused = true;
    return 0;
}

// In memory shared with the X server where it can (a local server), which
// spares the protocol's copy of every frame.
static XImage *shared_image(int w, int h)
{
    if (!XShmQueryExtension(dpy()))
        return NULL;
    XImage *img = XShmCreateImage(dpy(), _xwin.visual, _xwin.window_depth, ZPixmap, NULL, &segment, w, h);
    if (!img)
        return NULL;
    segment.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * h, IPC_CREAT | 0600);
    segment.shmaddr = segment.shmid < 0 ? (char *)-1 : (char *)shmat(segment.shmid, NULL, 0);
    if (segment.shmaddr == (char *)-1) {
        if (segment.shmid >= 0)
            shmctl(segment.shmid, IPC_RMID, NULL);
        XDestroyImage(img);
        return NULL;
    }
    img->data = segment.shmaddr;
    segment.readOnly = True;
    // A remote server cannot reach the memory and says so with an error,
    // which would otherwise end the game.
    attach_refused = false;
    XSync(dpy(), False);
    XErrorHandler game_handler = XSetErrorHandler(note_refusal);
    XShmAttach(dpy(), &segment);
    XSync(dpy(), False);
    XSetErrorHandler(game_handler);
    shmctl(segment.shmid, IPC_RMID, NULL);   // gone once both sides detach
    if (attach_refused) {
        shmdt(segment.shmaddr);
        img->data = NULL;
        XDestroyImage(img);
        return NULL;
    }
    return img;
}

// Allegro's X driver keeps its screen bitmap, which the game never shows,
// in a segment it makes open to every local user (mode 0777) while the
// mode is set, and removes it only at a clean exit.  The driver's shmget
// reaches this one first: while the mode is set, a segment is the game's
// alone (read and write for its user only) from the start.
static std::atomic<bool> own_segments;

extern "C" int shmget(key_t key, size_t size, int flags)
{
    typedef int (*maker)(key_t, size_t, int);
    static maker next = reinterpret_cast<maker>(dlsym(RTLD_NEXT, "shmget"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(key, size, own_segments ? flags & ~0177 : flags);
}

// Marked to go once both sides let go: the server has attached it by the
// time the mode is set.
static void seal_allegro_segment()
{
#ifdef ALLEGRO_XWINDOWS_WITH_SHM
    if (_xwin.use_shm)
        shmctl(_xwin.shminfo.shmid, IPC_RMID, NULL);
#endif
}

static XImage *plain_image(int w, int h)
{
    XImage *img = XCreateImage(dpy(), _xwin.visual, _xwin.window_depth, ZPixmap, 0, NULL, w, h, 32, 0);
    if (img)
        img->data = static_cast<char *>(malloc(size_t(img->bytes_per_line) * h));
    return img;
}

// The scaler keeps Allegro's 32-bit pixels as they are: where the desktop
// lays its pixels out the same way, they go to it unchanged.
static bool takes_our_pixels(const XImage *img)
{
    return img->bits_per_pixel == 32 && img->red_mask == 0xffu << _rgb_r_shift_32 &&
           img->green_mask == 0xffu << _rgb_g_shift_32 && img->blue_mask == 0xffu << _rgb_b_shift_32 &&
           img->byte_order == LSBFirst;
}

static void make_image(int w, int h)
{
    free_image();
    image = shared_image(w, h);
    shared = image != NULL;
    if (!image)
        image = plain_image(w, h);
    put_pending = false;
    direct = takes_our_pixels(image);
    packed = !direct && _xwin.visual_is_truecolor &&
             set_pixel_format(format, image->bits_per_pixel, image->red_mask, image->green_mask, image->blue_mask,
                              image->byte_order == MSBFirst);
    staged.assign(direct || packed ? 0 : size_t(w) * h, 0);
}

// A desktop of pixels no shifts make (a palette), takes each pixel through
// the tables Allegro's driver made for its own screen: slow, and rare.
static unsigned long desktop_pixel(uint32_t c)
{
    int r = getr32(c), g = getg32(c), b = getb32(c);
    if (_xwin.visual_is_truecolor)
        return _xwin.rmap[r] | _xwin.gmap[g] | _xwin.bmap[b];
    return _xwin.cmap[(r >> 4) << 8 | (g >> 4) << 4 | b >> 4];
}

static void scale_into_image(BITMAP *src)
{
    if (direct) {
        scale(scaling, src, reinterpret_cast<uint32_t *>(image->data), image->bytes_per_line / 4);
        return;
    }
    if (packed) {
        scale_packed(scaling, src, format, reinterpret_cast<unsigned char *>(image->data), image->bytes_per_line);
        return;
    }
    scale(scaling, src, staged.data(), shown.w);
    const uint32_t *p = staged.data();
    for (int y = 0; y < shown.h; y++)
        for (int x = 0; x < shown.w; x++)
            XPutPixel(image, x, y, desktop_pixel(*p++));
}

static void put_image()
{
    if (shared)
        XShmPutImage(dpy(), _xwin.window, _xwin.gc, image, 0, 0, shown.x, shown.y, shown.w, shown.h, False);
    else
        XPutImage(dpy(), _xwin.window, _xwin.gc, image, 0, 0, shown.x, shown.y, shown.w, shown.h);
    XFlush(dpy());
    put_pending = shared;
}

// --- Events -------------------------------------------------------------

// Expose, from Allegro's input thread with the X lock held: the bars are
// the window's background and come back by themselves.
static void redraw(int, int, int, int)
{
    if (image)
        put_image();
}

// The player or the window manager moved or sized the window: the next
// present fits the picture to it.
static void note_size(const XConfigureEvent &e)
{
    if (e.window == _xwin.wm_window) {
        resized = true;
        changes++;
    }
}

static void to_picture(int &x, int &y)
{
    x = to_picture(x, shown.x, shown.w, picture_w);
    y = to_picture(y, shown.y, shown.h, picture_h);
}

// Allegro reads the events itself.  Each event is seen here as Xlib takes
// it off the connection, whichever thread reads it, before anyone can look
// at it: the pointer's positions are moved from the window into the
// picture exactly once, and a new size is noted.  Xlib holds its own lock
// then, so nothing here calls Xlib; the state read is the game's, which
// every thread touches only under Allegro's X lock, held around every
// read of the connection.
typedef Bool (*wire_reader)(Display *, XEvent *, xEvent *);
// Xlib's hook for extensions, declared in Xlibint.h, whose min and max
// macros would break the C++ library's.
extern "C" wire_reader XESetWireToEvent(Display *, int, wire_reader);
static wire_reader xlib_reader[LASTEvent];

static Bool read_wire(Display *d, XEvent *e, xEvent *wire)
{
    if (!xlib_reader[wire->u.u.type & 0x7f](d, e, wire))
        return False;
    if (e->type == MotionNotify)
        to_picture(e->xmotion.x, e->xmotion.y);
    else if (e->type == EnterNotify || e->type == LeaveNotify)
        to_picture(e->xcrossing.x, e->xcrossing.y);
    else if (e->type == ConfigureNotify)
        note_size(e->xconfigure);
    return True;
}

// Allegro's background thread reads the connection every 10 ms, each time
// with a round trip to the server, whether anything came or not.  It is
// only asked to when something did, so a still menu costs the server
// nothing; and while Allegro's mouse is warped (it counts those passes to
// leave that mode, 250 ms after the pointer is placed) on every pass.
static void read_input()
{
    if (!_xwin.mouse_warped && XEventsQueued(dpy(), QueuedAfterFlush) == 0)
        return;
    _xwin_input_handler = NULL;
    _xwin_handle_input();
    _xwin_input_handler = read_input;
}

static void hook_events()
{
    for (int type : {MotionNotify, EnterNotify, LeaveNotify, ConfigureNotify})
        xlib_reader[type] = XESetWireToEvent(dpy(), type, read_wire);
    _xwin_input_handler = read_input;
}

// --- Start and present ----------------------------------------------------

static bool refuse(const char *why)
{
    return fail_start("1024 x 768 picture", why);
}

// The window over its monitor (or the player's window on it), before it
// is first mapped; the first present fits the picture to it.
static void place_window(const monitor &m)
{
    area a = window_place(m);
    set_size_hints(a);
    XMoveResizeWindow(dpy(), _xwin.wm_window, a.x, a.y, a.w, a.h);
    if (!windowed)
        ask_for_full_screen(_xwin.wm_window);
    resized = true;
}

// Allegro's input thread shares the connection: every use of it from the
// game's thread holds Allegro's lock (nested locking is allowed).
static void lock_x() { XLOCK(); }
static void unlock_x() { XUNLOCK(); }

// Mapped, and shown by the window manager if one runs.  A manager that
// never shows it (a hidden workspace) costs three seconds, not a hang.
static void map_window()
{
    XMapWindow(dpy(), _xwin.wm_window);
    for (int i = 0; i < 300; i++) {
        XWindowAttributes now;
        if (XGetWindowAttributes(dpy(), _xwin.wm_window, &now) && now.map_state == IsViewable)
            return;
        unlock_x();
        rest(10);
        lock_x();
    }
}

bool start_display()
{
    // The scaler works on 32-bit pixels, whatever the desktop's depth.
    set_color_depth(32);
    const char *w = getenv("TAVUNA_WINDOW");
    windowed = w && *w && strcmp(w, "0") != 0;
    if (!_xwin.display || !_xwin.wm_window)
        return refuse("needs an X desktop");
    lock_x();
    monitor m = pick_monitor();
    _xwin_window_redrawer = redraw;
    unlock_x();
    if (m.w < picture_w / 2 || m.h < picture_h / 2) {
        char why[120];
        snprintf(why, sizeof why, "does not fit at half size on the %d x %d desktop", m.w, m.h);
        return refuse(why);
    }
    lock_x();
    Window own = _xwin.wm_window;
    _xwin.wm_window = make_stand_in(own);
    unlock_x();
    own_segments = true;
    bool failed = set_gfx_mode(GFX_XWINDOWS, picture_w, picture_h, 0, 0) != 0;
    own_segments = false;
    lock_x();
    XDestroyWindow(dpy(), _xwin.wm_window);
    _xwin.wm_window = own;
    unlock_x();
    if (failed) {
        char why[256];
        snprintf(why, sizeof why, "gets no window (%s)", allegro_error);
        return refuse(why);
    }
    seal_allegro_segment();
    lock_x();
    place_window(m);
    map_window();
    if (!windowed)
        ask_manager_for_full_screen(m);
    hook_events();
    unlock_x();
    // The pointer may leave the picture by one pixel each way, where no
    // menu item lies.
    set_mouse_range(-1, -1, picture_w, picture_h);
    last = create_bitmap(picture_w, picture_h);
    started = true;
    return true;
}

static bool same_picture(BITMAP *a, BITMAP *b)
{
    for (int y = 0; y < picture_h; y++)
        if (memcmp(a->line[y], b->line[y], picture_w * 4) != 0)
            return false;
    return true;
}

// The window's size as the server has it now: the events a window manager
// sends of its own can lag behind its last change (weston's do while it
// makes a window full screen).  A new size: the drawing window sized to
// it, a new rectangle, image and scale, and the old picture off what are
// bars now.
static void fit_window()
{
    resized = false;
    XWindowAttributes now;
    if (!XGetWindowAttributes(dpy(), _xwin.wm_window, &now) ||
        (image && now.width == window_w && now.height == window_h))
        return;
    window_w = now.width;
    window_h = now.height;
    XResizeWindow(dpy(), _xwin.window, window_w, window_h);
    shown = picture_area(window_w, window_h);
    make_image(shown.w, shown.h);
    set_scaler(scaling, picture_w, picture_h, shown.w, shown.h);
    XClearWindow(dpy(), _xwin.window);
}

unsigned display_changes() { return changes; }

void present(BITMAP *picture)
{
    changes++;
    if (!started) {
        blit(picture, screen, 0, 0, 0, 0, picture_w, picture_h);
        return;
    }
    lock_x();
    bool fresh = resized;
    if (fresh)
        fit_window();
    unlock_x();
    // A picture unchanged since it was last shown (a still menu) costs
    // neither side anything.
    if (!fresh && same_picture(picture, last))
        return;
    blit(picture, last, 0, 0, 0, 0, picture_w, picture_h);
    // Expose repaints from the input thread with the lock held, so it puts
    // the last whole picture or this one, never one half scaled.  The
    // server reads the shared image while it copies it: the next picture
    // waits for the last one, or a repaint, to be taken.
    lock_x();
    if (put_pending)
        XSync(dpy(), False);
    scale_into_image(last);
    put_image();
    unlock_x();
}
