// The slowest input of a fuzz run: every input is timed in the processor
// time of its thread (so that other work on the machine does not count),
// and at the end of the run the slowest is reported on stderr ("slowest
// input: ...") and written to the file $FUZZ_SLOWEST names, if it names
// one.  A loader whose work grows with the counts in a header, not with
// the file's size, shows here first.
#ifndef TAVUNA_FUZZ_SLOWEST_H
#define TAVUNA_FUZZ_SLOWEST_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <vector>

struct slowest_input {
    double ms = -1;
    std::vector<uint8_t> bytes;
};

inline slowest_input &slowest()
{
    static slowest_input s;
    return s;
}

inline void report_slowest()
{
    const slowest_input &s = slowest();
    if (s.ms < 0)
        return;
    fprintf(stderr, "slowest input: %.1f ms of processor time, %zu bytes\n", s.ms, s.bytes.size());
    const char *path = getenv("FUZZ_SLOWEST");
    FILE *f = path ? fopen(path, "wb") : NULL;
    if (f) {
        fwrite(s.bytes.data(), 1, s.bytes.size(), f);
        fclose(f);
    }
}

// Runs one input through run, timed.
template <class F> void timed(const uint8_t *data, size_t size, F run)
{
    // The record first, so that it outlives the report at exit.
    static bool registered = (slowest(), atexit(report_slowest) == 0);
    (void)registered;
    timespec t0, t1;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    run();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    double ms = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    if (ms > slowest().ms) {
        slowest().ms = ms;
        slowest().bytes.assign(data, data + size);
    }
}

#endif
