// The scaler's cost per picture at the desktop sizes the game meets,
// headless, into plain memory the size of the picture's rectangle: into
// 32-bit pixels as they are, and packed as 16- and 30-bit desktops take
// them.  The thread's own CPU time is taken, which other processes on the
// machine sway less than the clock on the wall.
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
    // As the game stores a 16-bit (5-6-5) and a 30-bit desktop's pixels.
    pixel_format f16, f30;
    set_pixel_format(f16, 16, 0xf800, 0x07e0, 0x001f, false);
    set_pixel_format(f30, 32, 0x3ff00000, 0x000ffc00, 0x000003ff, false);
    printf("median µs (p90) a picture\n\n");
    printf("| desktop   | picture   | 32 bits     | 16 bits, packed | 30 bits, packed |\n"
           "|-----------|-----------|-------------|-----------------|-----------------|\n");
    for (auto sz : sizes) {
        area a = picture_area(sz[0], sz[1]);
        scaler s;
        set_scaler(s, picture_w, picture_h, a.w, a.h);
        std::vector<uint32_t> out(size_t(a.w) * a.h);
        unsigned char *bytes = reinterpret_cast<unsigned char *>(out.data());
        char cell[3][40];
        for (int way = 0; way < 3; way++) {
            std::vector<double> t;
            for (int i = 0; i < n; i++) {
                double t0 = cpu_us();
                if (way == 0)
                    scale(s, src, out.data(), a.w);
                else if (way == 1)
                    scale_packed(s, src, f16, bytes, a.w * 2);
                else
                    scale_packed(s, src, f30, bytes, a.w * 4);
                t.push_back(cpu_us() - t0);
            }
            std::sort(t.begin(), t.end());
            snprintf(cell[way], sizeof cell[way], "%5.0f (%5.0f)", t[n / 2], t[n * 9 / 10]);
        }
        printf("| %4dx%-4d | %4dx%-4d | %s | %15s | %15s |\n", sz[0], sz[1], a.w, a.h, cell[0], cell[1], cell[2]);
    }
    return 0;
}
