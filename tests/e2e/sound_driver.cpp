// A player for the sound test: the game as its main runs it (start-up,
// the outer loop with the menu music, the exit screen) with a second
// thread that clicks and presses keys through the X server (XTest).  It
// goes into "Practice", stops the boat against the unseen opponent for a
// few seconds, then (loud) drives on to complete a lap, or (mute) sets the
// volume to "Mute" on the options screen first; then Escape.  It prints
// when things happened, in seconds from the first start of the music:
//   mute <t>            "Mute" clicked
//   contact <from> <to> the boats within the contact distance
//   lap <t>             the lap completed
//   end <t>             the exit screen over (after the game's own line)
//
// Usage: sound_driver <data folder> loud|mute
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include "autopilot.h"
#include "game.h"
#include "state.h"

namespace {

typedef std::chrono::steady_clock clk;
clk::time_point music_start;
bool mute;

void note(const char *fmt, double a, double b = 0)
{
    printf(fmt, a, b);
    fflush(stdout);
}

double now() { return std::chrono::duration<double>(clk::now() - music_start).count(); }
void wait(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// The same distance the contact test measures, between the corners.
double apart() { return std::hypot(boat.x - super.x, boat.y - super.y); }

struct x_hands {
    Display *dpy;
    controls down{};

    void key(KeySym k, bool on) { XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, k), on, CurrentTime); }
    void set(KeySym k, bool now, bool before)
    {
        if (now != before)
            key(k, now);
    }
    void press(const controls &c)
    {
        set(XK_Up, c.thrust, down.thrust);
        set(XK_Down, c.brake, down.brake);
        set(XK_Left, c.left, down.left);
        set(XK_Right, c.right, down.right);
        down = c;
        XFlush(dpy);
    }
    // The menus act on the button held in a box, so it is held a while.
    void click(int x, int y)
    {
        XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
        XFlush(dpy);
        wait(0.2);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XFlush(dpy);
        wait(0.2);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        wait(0.3);
    }
};

// Along the course to the opponent's spot, some way after the start
// (the line passes near it early on, before the boat is on the line); the
// last stretch slowly, so that the boat, braked as the boats
// touch, stops there (at speed it would run on for hundreds of pixels).
// Then it stands there for a while.
void stop_at_opponent(x_hands &hands, autopilot &eyes, double hold)
{
    while (eyes.walked < 1000 || apart() > 400)
        hands.press(eyes.plan()), wait(0.004);
    double from = -1;
    while (apart() > 50) {
        if (from < 0 && apart() < 90)
            from = now();
        eyes.find_place();
        hands.press(eyes.steer(eyes.heading_to(eyes.ahead(90)), 1.5));
        wait(0.004);
    }
    if (from < 0)
        from = now();
    while (boat.xv > 0.1 && apart() < 90)
        hands.press(controls{false, true, false, false}), wait(0.004);
    hands.press(controls{});
    double until = now() + hold;
    while (now() < until && apart() < 90)
        wait(0.004);
    note("contact %.3f %.3f\n", from, now());
}

void play()
{
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "no X display for the driver\n");
        exit(1);
    }
    x_hands hands{dpy};
    wait(1.5);   // the music alone in the menu
    if (mute) {
        hands.click(357, 620);   // "Options"
        hands.click(810, 520);   // "Mute"
        note("mute %.3f\n", now());
    }
    hands.click(211, 620);   // "Play"
    hands.click(206, 415);   // "Practice"
    std::vector<point> line = centre_line();
    autopilot eyes{line, &boat, player1_keys};
    stop_at_opponent(hands, eyes, 4);
    while (apart() < 90)
        hands.press(eyes.plan()), wait(0.004);
    if (!mute) {
        auto give_up = clk::now() + std::chrono::minutes(2);
        while (boat.round == 0 && clk::now() < give_up)
            hands.press(eyes.plan()), wait(0.004);
        if (boat.round == 1)
            note("lap %.3f\n", now());
        hands.press(controls{});
        wait(1.5);   // the chime
    }
    hands.press(controls{});
    fflush(stdout);
    hands.key(XK_Escape, true);
    XFlush(dpy);
    wait(0.2);
    hands.key(XK_Escape, false);
    XCloseDisplay(dpy);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || chdir(argv[1]) != 0 || (strcmp(argv[2], "loud") && strcmp(argv[2], "mute"))) {
        fprintf(stderr, "usage: sound_driver <data folder> loud|mute\n");
        return 2;
    }
    mute = !strcmp(argv[2], "mute");
    if (!startup())
        return 1;
    music_start = clk::now();   // the outer loop's first step
    std::thread player(play);
    outer_loop();
    player.join();
    exit_screen();
    note("\nend %.3f\n", now());
    return 0;
}
END_OF_MAIN()
