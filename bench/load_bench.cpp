// Start-up's data loading, file by file, headless at 32 bits: each picture
// through the game's checks and decoding and, beside it, Allegro's own
// loader reading the same file unchecked (what the game's cost is over);
// each sound; the font, and any other fonts named, such as the large ones
// for Chinese, Japanese and Korean.  Run in the data folder.
//
// Usage: load_bench [runs, default 5] [font...]
#include <algorithm>
#include <allegro.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>
#include "datafile.h"
#include "headless.h"

namespace {

template <class F> double median_ms(int n, F load)
{
    std::vector<double> ms(n);
    for (int i = 0; i < n; i++) {
        auto t0 = std::chrono::steady_clock::now();
        load();
        ms[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    std::sort(ms.begin(), ms.end());
    return ms[n / 2];
}

void picture_row(int runs, const char *name, int w, int h, bool exact)
{
    double game = median_ms(runs, [&] {
        BITMAP *b = NULL;
        if (!(exact ? load_picture(&b, name, w, h) : load_picture_within(&b, name, w, h)))
            exit(1);
        destroy_bitmap(b);
    });
    double allegro = median_ms(runs, [&] { destroy_bitmap(load_bmp(name, NULL)); });
    printf("%-22s %9.1f %9.1f\n", name, game, allegro);
}

void sound_row(int runs, const char *name, int seconds)
{
    printf("%-22s %9.1f\n", name, median_ms(runs, [&] {
               SAMPLE *s = NULL;
               if (!load_sound(&s, name, seconds))
                   exit(1);
               destroy_sample(s);
           }));
}

void font_row(int runs, const char *name)
{
    printf("%-22s %9.1f\n", name, median_ms(runs, [&] {
               ALFONT_FONT *f = NULL;
               if (!load_font(&f, name))
                   exit(1);
               alfont_destroy_font(f);
           }));
}

} // namespace

int main(int argc, char **argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    if (runs < 1)
        runs = 1;
    headless_allegro();
    printf("%-22s %9s %9s   (milliseconds, median of %d)\n", "file", "game", "Allegro", runs);
    picture_row(runs, "lodcervena.bmp", 100, 100, true);
    picture_row(runs, "ostrov1.bmp", 2100, 1900, true);
    picture_row(runs, "alpha1.bmp", 2100, 1900, true);
    picture_row(runs, "menu.bmp", 1024, 768, true);
    picture_row(runs, "panel.bmp", 612, 768, false);
    sound_row(runs, "sounds/dray.wav", 10);
    sound_row(runs, "sounds/spring.wav", 10);
    sound_row(runs, "main.wav", 300);
    font_row(runs, "airstream.ttf");
    for (int i = 2; i < argc; i++)
        font_row(runs, argv[i]);
    struct rusage r;
    getrusage(RUSAGE_SELF, &r);
    printf("peak resident memory: %ld MB\n", r.ru_maxrss >> 10);
}
