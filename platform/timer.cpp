#include <allegro.h>
#include <condition_variable>
#include <mutex>
#include "timer.h"

// The frame's tick comes from Allegro's timer thread, which wakes the
// game: an idle menu sleeps between frames rather than looking every
// millisecond.
static std::mutex tick_lock;
static std::condition_variable ticked;
static int frame_ticks = 0;
static bool pacing = false;

static void frame_tick()
{
    {
        std::lock_guard<std::mutex> hold(tick_lock);
        frame_ticks++;
    }
    ticked.notify_one();
}

void install_clock(void (*tick)())
{
    // Installing the same callback again only sets its speed again, so a
    // later race keeps one tick source.
    install_int(tick, 1000);
}

void wait_frame()
{
    if (!pacing) {
        install_int_ex(frame_tick, BPS_TO_TIMER(60));
        pacing = true;
    }
    std::unique_lock<std::mutex> hold(tick_lock);
    ticked.wait(hold, [] { return frame_ticks > 0; });
    frame_ticks = 0;
}

void pause_ms(int ms) { rest(ms); }
