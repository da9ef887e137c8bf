/*
 * Defines the shared game state. The timer thread's mooove_time ticks the race clock between two
 * sequence increments, which read_clock checks to take minutes and seconds as one pair;
 * set_start_values puts both boats back at the start.
 */
#include <allegro.h>
#include "state.h"

BOAT boat, super;
int game_mode;
int winning_laps = 3;

std::atomic<int> global_sec{0}, global_min{0};
// Odd while a tick is writing the pair.
static std::atomic<unsigned> clock_seq{0};

int nlaps = 3, colb = 0, cols = 1, res = 0, depth = 16, vol = 255;

BITMAP *mb, *ostrov, *alpha, *menu, *panel, *wp, *bc;
BITMAP *boat_pics[3];
SAMPLE *dray, *spring, *main_sample;
ALFONT_FONT *pump;

void mooove_time()
{
    clock_seq++;
    global_sec++;
    if (global_sec == 60) {
        global_min++;
        global_sec = 0;
    }
    clock_seq++;
}

clock_time read_clock()
{
    for (;;) {
        unsigned before = clock_seq.load();
        clock_time t = {global_min.load(), global_sec.load()};
        // An odd count, or one that changed, means a tick overlapped the reads, so they are
        // retried.
        if (before % 2 == 0 && clock_seq.load() == before)
            return t;
    }
}

void reset_clock()
{
    clock_seq++;
    global_sec = 0;
    global_min = 0;
    clock_seq++;
}

void play_sound(SAMPLE *s) { play_sample(s, vol, 128, 1000, 0); }

static void set_boat_start(BOAT *b, float x, float y, float heading)
{
    BITMAP *bmp = b->bmp, *bmp_rot = b->bmp_rot;
    *b = BOAT{};
    b->x = x;
    b->y = y;
    b->rot = heading;
    b->rotate = 1.5;
    b->maxspeed = 10.0;
    b->speedup = 0.05;
    b->slowdown = 0.08;
    // A best lap of 99:99 is beyond any real lap, so complete_lap always records the first lap as
    // the best.
    b->best_lap_min = 99;
    b->best_lap_sec = 99;
    b->bmp = bmp;
    b->bmp_rot = bmp_rot;
}

void set_start_values()
{
    set_boat_start(&boat, 1086.0, 1186.0, -50.0);
    set_boat_start(&super, 1005.0, 987.0, -75.0);
}
