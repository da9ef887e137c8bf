// The scaler's cost per picture at the desktop sizes the game meets,
// headless, into plain memory the size of the picture's rectangle.  The
// thread's own CPU time is taken, which other processes on the machine
// sway less than the clock on the wall.
//   scale_bench [pictures]
#include <allegro.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <vector>
#include "display.h"

static double cpu_us()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? atoi(argv[1]) : 200;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    BITMAP *src = create_bitmap(picture_w, picture_h);
    for (int y = 0; y < picture_h; y++)
        for (int x = 0; x < picture_w; x++)
            putpixel(src, x, y, (x * 7 & 255) << 16 | (y * 13 & 255) << 8 | ((x ^ y) & 255));
    const int sizes[][2] = {{1024, 768}, {1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    printf("| desktop   | picture   | median µs | p90 µs |\n|-----------|-----------|-----------|--------|\n");
    for (auto sz : sizes) {
        area a = picture_area(sz[0], sz[1]);
        scaler s;
        set_scaler(s, picture_w, picture_h, a.w, a.h);
        std::vector<uint32_t> out(size_t(a.w) * a.h);
        std::vector<double> t;
        for (int i = 0; i < n; i++) {
            double t0 = cpu_us();
            scale(s, src, out.data(), a.w);
            t.push_back(cpu_us() - t0);
        }
        std::sort(t.begin(), t.end());
        printf("| %4dx%-4d | %4dx%-4d | %9.0f | %6.0f |\n", sz[0], sz[1], a.w, a.h, t[n / 2], t[n * 9 / 10]);
    }
    return 0;
}
