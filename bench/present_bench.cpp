// Where the scaling of the 1024 x 768 picture costs least: a window over
// the whole X screen gets a picture that changes every frame, 60 frames a
// second, in one of these ways, and the CPU this process and the X server
// take is printed as shares of one core.
//   plain     the picture unscaled at the top left (what the game cost
//             before it scaled)
//   client    the game's own scaler into shared memory, put in the window
//   nearest   the picture put in a pixmap, scaled by the X server's RENDER
//             extension with its nearest filter
//   bilinear  the same with RENDER's bilinear filter
//   doubled   the game's scaler to half the rectangle, doubled by RENDER's
//             nearest filter: fewer bytes to hand over, tried for 4K
//   present_bench METHOD SECONDS XSERVER_PID
#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>
#include "display.h"

static Display *d;
static Window win;
static GC gc;

static XImage *shared_image(int w, int h, XShmSegmentInfo &seg)
{
    XImage *img = XShmCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, NULL, &seg, w, h);
    seg.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * h, IPC_CREAT | 0600);
    seg.shmaddr = img->data = (char *)shmat(seg.shmid, NULL, 0);
    seg.readOnly = True;
    XShmAttach(d, &seg);
    XSync(d, False);
    shmctl(seg.shmid, IPC_RMID, NULL);
    return img;
}

// The picture of frame n: a pattern that moves a pixel a frame, as the
// race's view does.
static void draw(BITMAP *b, int n)
{
    for (int y = 0; y < b->h; y++) {
        uint32_t *row = reinterpret_cast<uint32_t *>(b->line[y]);
        for (int x = 0; x < b->w; x++)
            row[x] = ((x + n) * 7 & 255) << 16 | ((y + n) * 5 & 255) << 8 | ((x ^ y) & 255);
    }
}

static double cpu_seconds_of(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *f = fopen(path, "r");
    if (!f)
        return 0;
    unsigned long u = 0, s = 0;
    int got = fscanf(f, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &u, &s);
    fclose(f);
    return got == 2 ? double(u + s) / sysconf(_SC_CLK_TCK) : 0;
}

static double own_cpu_seconds()
{
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

static double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: present_bench plain|client|nearest|bilinear|doubled SECONDS XSERVER_PID\n");
        return 2;
    }
    std::string method = argv[1];
    double seconds = atof(argv[2]);
    pid_t server = atoi(argv[3]);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    BITMAP *pic = create_bitmap(picture_w, picture_h);
    d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "present_bench: no display\n");
        return 1;
    }
    int s = DefaultScreen(d), sw = DisplayWidth(d, s), sh = DisplayHeight(d, s);
    XSetWindowAttributes a = {};
    a.override_redirect = True;
    a.background_pixel = BlackPixel(d, s);
    win = XCreateWindow(d, RootWindow(d, s), 0, 0, sw, sh, 0, CopyFromParent, InputOutput, CopyFromParent,
                        CWOverrideRedirect | CWBackPixel, &a);
    XMapWindow(d, win);
    gc = XCreateGC(d, win, 0, NULL);
    area r = picture_area(sw, sh);

    XShmSegmentInfo seg;
    bool doubled = method == "doubled", client = method == "client" || doubled;
    // The image: the picture, the rectangle, or half the rectangle.
    int iw = doubled ? (r.w + 1) / 2 : client ? r.w : picture_w;
    int ih = doubled ? (r.h + 1) / 2 : client ? r.h : picture_h;
    XImage *img = shared_image(iw, ih, seg);
    scaler sc;
    set_scaler(sc, picture_w, picture_h, iw, ih);
    Pixmap pm = 0;
    Picture src = 0, dst = 0;
    if (method == "nearest" || method == "bilinear" || doubled) {
        pm = XCreatePixmap(d, win, iw, ih, 24);
        XRenderPictFormat *f = XRenderFindVisualFormat(d, DefaultVisual(d, s));
        src = XRenderCreatePicture(d, pm, f, 0, NULL);
        dst = XRenderCreatePicture(d, win, f, 0, NULL);
        XTransform t = {{{XDoubleToFixed(double(iw) / r.w), 0, 0},
                         {0, XDoubleToFixed(double(ih) / r.h), 0},
                         {0, 0, XDoubleToFixed(1)}}};
        if (doubled)
            t.matrix[0][0] = t.matrix[1][1] = XDoubleToFixed(0.5);
        XRenderSetPictureTransform(d, src, &t);
        XRenderSetPictureFilter(d, src, method == "nearest" ? FilterNearest : FilterBilinear, NULL, 0);
    } else if (method != "client" && method != "plain") {
        fprintf(stderr, "present_bench: no method %s\n", method.c_str());
        return 2;
    }
    XSync(d, False);

    double c0 = own_cpu_seconds(), x0 = cpu_seconds_of(server), start = now();
    int frames = 0;
    for (double next = start; next < start + seconds; next += 1.0 / 60, frames++) {
        draw(pic, frames);
        if (client)
            scale(sc, pic, reinterpret_cast<uint32_t *>(img->data), img->bytes_per_line / 4);
        else
            memcpy(img->data, pic->line[0], size_t(picture_w) * picture_h * 4);
        if (pm) {
            XShmPutImage(d, pm, gc, img, 0, 0, 0, 0, iw, ih, False);
            XRenderComposite(d, PictOpSrc, src, None, dst, 0, 0, 0, 0, r.x, r.y, r.w, r.h);
        } else {
            XShmPutImage(d, win, gc, img, 0, 0, client ? r.x : 0, client ? r.y : 0, iw, ih, False);
        }
        XSync(d, False);
        double wait = next + 1.0 / 60 - now();
        if (wait > 0) {
            timespec t = {0, long(wait * 1e9)};
            nanosleep(&t, NULL);
        }
    }
    double span = now() - start;
    double client_share = (own_cpu_seconds() - c0) / span * 100, server_share = (cpu_seconds_of(server) - x0) / span * 100;
    printf("| %4dx%-4d | %-8s | %5.1f %% | %5.1f %% | %5.1f %% | %4.1f |\n", sw, sh, method.c_str(), client_share,
           server_share, client_share + server_share, frames / span);
    return 0;
}
