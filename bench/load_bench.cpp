// Start-up's data loading, file by file, headless at 32 bits: each picture
// through the game's checks and decoding and, beside it, Allegro's own
// loader reading the same file unchecked (what the game's cost is over);
// each sound; the font, and any other fonts named, such as the large ones
// for Chinese, Japanese and Korean.  Then the worst files the loaders'
// limits allow, built in a folder of their own, each settled: accepted or
// refused, with its line.  Run in the data folder.
//
// Usage: load_bench [runs, default 5] [font...]
#include <algorithm>
#include <allegro.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include "datafile.h"
#include "headless.h"
#include "worst_files.h"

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

// The header of a WAV of the given layout and data length, whose samples
// are a hole in a sparse file: what the game's limits allow of music.
file_bytes wav_header(unsigned tag, unsigned channels, unsigned rate, unsigned bits, unsigned long long data)
{
    file_bytes b;
    auto le = [&b](unsigned long long v, int n) {
        for (int i = 0; i < n; i++)
            b.push_back(v >> 8 * i & 255);
    };
    unsigned align = channels * bits / 8;
    b = {'R', 'I', 'F', 'F'};
    le(36 + data, 4);
    for (char c : std::string("WAVEfmt "))
        b.push_back(c);
    le(16, 4);
    le(tag, 2);
    le(channels, 2);
    le(rate, 4);
    le(rate * align, 4);
    le(align, 2);
    le(bits, 2);
    for (char c : std::string("data"))
        b.push_back(c);
    le(data, 4);
    return b;
}

// Runs load with stderr into a file; what it wrote there, or "accepted".
template <class F> std::string quietly(F load)
{
    fflush(stderr);
    int saved = dup(2);
    FILE *f = tmpfile();
    dup2(fileno(f), 2);
    load();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    char line[512] = "";
    rewind(f);
    bool said = fgets(line, sizeof line, f);
    fclose(f);
    line[strcspn(line, "\n")] = 0;
    return said ? line : "accepted";
}

// Each the way start-up loads it, so an accepted one is read whole.
void worst_rows(int runs)
{
    char dir[] = "/tmp/tavuna-worst-XXXXXX";
    if (!mkdtemp(dir))
        exit(1);
    std::string folder = dir;
    struct worst {
        const char *what, *name;
        file_bytes b;
        long long length;   // past the bytes a hole; -1: the bytes alone
    } rows[] = {
        {"1,024 fonts, 1 directory of 65,535 records", "collection.ttc", collection_of_one_directory(), -1},
        {"RLE8 2100 x 1900 of 4 M moves", "moves.bmp", rle_of_moves(2100, 1900), -1},
        {"1 MB of empty chunks, then the sound", "chunks.wav", wav_of_tiny_chunks(1 << 20, false), -1},
        {"empty sound data, 1 MB of chunks after", "after.wav", wav_of_tiny_chunks(1 << 20, true), -1},
        {"300 s of 192 kHz stereo, 16-bit (230 MB)", "stereo.wav", wav_header(1, 2, 192000, 16, 300ULL * 192000 * 4),
         44 + 300LL * 192000 * 4},
        {"87 s of 192 kHz, 8 x 16-bit (256 MB)", "mix16.wav", wav_header(1, 8, 192000, 16, 256ULL << 20),
         44 + (256LL << 20)},
        {"21 s of 192 kHz, 8 x 64-bit float (256 MB)", "mix64.wav", wav_header(3, 8, 192000, 64, 256ULL << 20),
         44 + (256LL << 20)},
        {"300 s of 192 kHz, 8 x 64-bit float (3.7 GB)", "longest.wav", wav_header(3, 8, 192000, 64, 300ULL * 192000 * 64),
         44 + 300LL * 192000 * 64},
    };
    printf("%-44s %9s %9s   (milliseconds to settle, median of %d)\n", "worst case", "wall", "CPU", runs);
    for (worst &w : rows) {
        std::string path = folder + "/" + w.name;
        if (!write_bytes(path, w.b) || (w.length >= 0 && truncate(path.c_str(), w.length) != 0))
            exit(1);
        std::string ext = std::filesystem::path(path).extension(), line;
        std::vector<double> cpu;
        double ms = median_ms(runs, [&] {
            timespec t0, t1;
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
            line = quietly([&] {
                if (ext == ".bmp") {
                    BITMAP *b = NULL;
                    if (load_picture(&b, path.c_str(), 2100, 1900))
                        destroy_bitmap(b);
                } else if (ext == ".wav") {
                    SAMPLE *s = NULL;
                    if (load_sound(&s, path.c_str(), 300))
                        destroy_sample(s);
                } else {
                    ALFONT_FONT *f = NULL;
                    if (load_font(&f, path.c_str()))
                        alfont_destroy_font(f);
                }
            });
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
            cpu.push_back((t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6);
        });
        std::sort(cpu.begin(), cpu.end());
        size_t cause = line.find(w.name);
        printf("%-44s %9.1f %9.1f   %s\n", w.what, ms, cpu[runs / 2],
               cause == std::string::npos ? line.c_str() : line.c_str() + cause + strlen(w.name) + 2);
    }
    std::filesystem::remove_all(folder);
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
    worst_rows(runs);
    struct rusage r;
    getrusage(RUSAGE_SELF, &r);
    printf("peak resident memory: %ld MB\n", r.ru_maxrss >> 10);
}
