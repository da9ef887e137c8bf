// How long an effect takes from play_sample() to the sound server, and
// whether the stream runs dry, for one size of the game's ALSA stream.
// The game starts as it does (window, input, timer, sound) and shows 60
// pictures a second; meanwhile a quiet tone plays without end on the left
// and a short click on the right every 0.25 to 0.5 s, at a frame.  parec
// records the server's null sink ("game") from its monitor; each read is
// timed, so a frame of the recording has a time on the game's clock: the
// earliest that read's frames could have been there (the recorder only
// ever adds delay, so the latencies are upper bounds, by up to the time
// between two of its reads).  Run by sound_latency.sh, under an X server and
// beside a sound server.
//
//   sound_latency <period frames> <periods> <seconds>
//
// Prints one line: the period Allegro got, whether the mixing thread
// can have its real-time priority, the clicks' latency (median,
// 95th percentile, largest) in ms, and the drop-outs: runs of digital
// silence in the tone of 1 ms or more, and their total length.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>
#include "display.h"
#include "platform.h"
#include "state.h"

namespace {

const int rate = 44100;

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void sleep_until(double t)
{
    timespec s;
    s.tv_sec = (time_t)t;
    s.tv_nsec = (long)((t - s.tv_sec) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &s, NULL) != 0)
        ;
}

// A 16-bit mono sample of n frames from f(i).
template <class F> SAMPLE *make_sample(int n, F f)
{
    SAMPLE *s = create_sample(16, 0, rate, n);
    uint16_t *d = static_cast<uint16_t *>(s->data);
    for (int i = 0; i < n; i++)
        d[i] = (uint16_t)(int)std::lround(f(i) * 32767) ^ 0x8000;   // Allegro's samples are unsigned
    return s;
}

// The recording and when each read of it came in.
struct recording {
    std::vector<int16_t> left, right;
    std::vector<std::pair<long, double>> reads;   // frames so far, time
};

// The recorder asks for 20 ms: no less than the game's
// own stream, so that the server runs at the pace a desktop would give the
// game.  Asked for 5 ms, it made PipeWire run its whole graph, the game's
// stream included, in cycles of 128 frames, half the game's period: the
// stream then missed a cycle (2.9 ms of silence) a few times in 15 s with
// a busy neighbour, and not once with the recorder at 20 or 40 ms.
pid_t start_parec(int &fd)
{
    int p[2];
    if (pipe(p) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        dup2(p[1], 1);
        close(p[0]);
        close(p[1]);
        execlp("parec", "parec", "--raw", "--latency-msec=20", "-d", "game.monitor", "--format=s16le",
               "--rate=44100", "--channels=2", (char *)NULL);
        _exit(127);
    }
    close(p[1]);
    fd = p[0];
    return child;
}

void read_parec(int fd, recording &r)
{
    std::vector<uint8_t> rest;
    uint8_t buf[4096];
    for (;;) {
        ssize_t got = read(fd, buf, sizeof buf);
        double t = now();
        if (got <= 0)
            break;
        rest.insert(rest.end(), buf, buf + got);
        size_t whole = rest.size() / 4 * 4;
        for (size_t i = 0; i < whole; i += 4) {
            r.left.push_back((int16_t)(rest[i] | rest[i + 1] << 8));
            r.right.push_back((int16_t)(rest[i + 2] | rest[i + 3] << 8));
        }
        rest.erase(rest.begin(), rest.begin() + whole);
        r.reads.push_back({(long)r.left.size(), t});
    }
}

// The time of recorded frame k, from the reads that brought it and the
// next 0.2 s: the earliest they allow.  Should the recorder have lost
// frames after k (read too late), that time is late, never early.
double frame_time(const recording &r, long k)
{
    double best = 1e300;
    for (auto &rd : r.reads)
        if (rd.first > k && rd.first - k < rate / 5)
            best = std::min(best, rd.second - (rd.first - k) / (double)rate);
    return best;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: sound_latency <period frames> <periods> <seconds>\n");
        return 2;
    }
    int period = atoi(argv[1]), periods = atoi(argv[2]);
    double seconds = atof(argv[3]);
    if (!start_platform())
        return 1;
    remove_sound();
    start_sound(period, periods);
    if (digi_card == DIGI_NONE) {
        fprintf(stderr, "sound_latency: no sound device\n");
        return 1;
    }
    int got = digi_driver->buffer_size ? digi_driver->buffer_size() : 0;
    // Whether the game's mixing thread could take its real-time priority:
    // the same request from here.
    sched_param low = {};
    low.sched_priority = sched_get_priority_min(SCHED_RR);
    bool realtime = pthread_setschedparam(pthread_self(), SCHED_RR, &low) == 0;
    low.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &low);
    mb = create_bitmap(picture_w, picture_h);
    SAMPLE *tone = make_sample(rate / 441 * 20, [](int i) { return 0.3 * std::sin(2 * M_PI * 441 * i / rate); });
    SAMPLE *click = make_sample(rate / 50, [](int i) { return 0.9 * std::sin(2 * M_PI * 2205 * i / rate); });

    int fd;
    pid_t parec = start_parec(fd);
    if (parec < 0)
        return 1;
    recording rec;
    std::thread reader(read_parec, fd, std::ref(rec));
    sleep_until(now() + 1);
    play_sample(tone, 255, 0, 1000, 1);
    sleep_until(now() + 0.5);

    // The game's frames: a picture that changes every frame, shown.
    std::vector<double> played;
    unsigned seed = 12345;
    double start = now(), next_click = start + 0.5;
    for (int f = 0; now() - start < seconds; f++) {
        sleep_until(start + f / 60.0);
        if (now() >= next_click) {
            played.push_back(now());
            play_sample(click, 255, 255, 1000, 0);
            seed = seed * 1103515245 + 12345;
            next_click += 0.25 + (seed >> 16) % 250 / 1000.0;
        }
        clear_to_color(mb, makecol(f % 256, 64, 255 - f % 256));
        rectfill(mb, f * 7 % picture_w, 0, f * 7 % picture_w + 40, picture_h - 1, makecol(255, 255, 255));
        present(mb);
    }
    sleep_until(now() + 0.3);
    stop_sample(tone);
    sleep_until(now() + 0.5);
    kill(parec, SIGTERM);
    reader.join();
    close(fd);
    waitpid(parec, NULL, 0);

    // The clicks: each onset on the right after 50 ms of quiet, counted
    // for the last click played before it (the clicks lie 0.25 s or more
    // apart); a second onset for the same click is the click broken by a
    // drop-out.
    std::vector<double> latency(played.size(), NAN);
    long quiet = 0;
    for (long k = 0; k < (long)rec.right.size(); k++) {
        int a = std::abs(rec.right[k]);
        if (a > 1600 && quiet >= rate / 20) {
            double t = frame_time(rec, k);
            size_t j = std::upper_bound(played.begin(), played.end(), t) - played.begin();
            if (j > 0 && std::isnan(latency[j - 1]))
                latency[j - 1] = (t - played[j - 1]) * 1000;
        }
        quiet = a < 300 ? quiet + 1 : 0;
    }
    size_t n = played.size();
    latency.erase(std::remove_if(latency.begin(), latency.end(), [](double l) { return std::isnan(l); }),
                  latency.end());
    // The tone: from its first sound to its end, digital silence of 1 ms
    // or more is the stream run dry.
    long first = 0, last = (long)rec.left.size() - 1;
    while (first <= last && rec.left[first] == 0)
        first++;
    while (last >= first && rec.left[last] == 0)
        last--;
    int drops = 0;
    long silent = 0, run = 0;
    for (long k = first; k <= last; k++) {
        if (std::abs(rec.left[k]) <= 1)
            run++;
        else {
            if (run >= rate / 1000)
                drops++, silent += run;
            run = 0;
        }
    }
    printf("period %d x %d (got %d, real-time %s): clicks %zu of %zu, latency median %.1f p95 %.1f max %.1f ms, "
           "drop-outs %d (%.0f ms)\n",
           period, periods, got, realtime ? "yes" : "no", latency.size(), n, percentile(latency, 0.5), percentile(latency, 0.95),
           percentile(latency, 1), drops, silent * 1000.0 / rate);
    return latency.size() == n ? 0 : 1;
}
END_OF_MAIN()
