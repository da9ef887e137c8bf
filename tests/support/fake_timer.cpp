/*
 * Timer calls that never wait. Each call is counted, pauses add up their milliseconds, and
 * wait_frame can press Escape or request quitting.
 */
#include <allegro.h>
#include "fake_timer.h"
#include "platform.h"
#include "timer.h"

int clock_installs;
int frames_waited;
int paused_ms;
int pauses;
bool press_escape_on_wait;
bool quit_on_wait;

void install_clock(void (*)()) { clock_installs++; }
void wait_frame()
{
    frames_waited++;
    if (press_escape_on_wait)
        key[KEY_ESC] = 1;
    if (quit_on_wait)
        quit_requested = 1;
}
void pause_ms(int ms)
{
    paused_ms += ms;
    pauses++;
}
