// A player on a gamepad for the end-to-end tests: the real game's start-up
// and race under X, with Allegro's Linux joystick driver reading a fake
// Xbox 360 pad in place of /dev/input/js0 (Allegro's own setting names the
// device).  A second thread works the pad and watches player 1's boat:
// the first button must speed it up, the second slow it down, the d-pad
// and the left stick turn it.
//
// Usage: pads_driver <data folder>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include "fake_js.h"
#include "game.h"
#include "platform.h"
#include "race.h"
#include "state.h"

namespace {

int pad;
int failures;

void wait_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

void check(bool ok, const char *what, float seen)
{
    printf("%s %s (%g)\n", ok ? "ok:" : "FAIL:", what, seen);
    fflush(stdout);
    failures += !ok;
}

void work_the_pad()
{
    wait_s(0.5);
    fake_js_send(pad, JS_EVENT_BUTTON, 0, 1);
    wait_s(0.7);
    check(boat.xv > 0.5f, "A held: the boat gathers speed", boat.xv);
    fake_js_send(pad, JS_EVENT_BUTTON, 0, 0);
    float fast = boat.xv;
    fake_js_send(pad, JS_EVENT_BUTTON, 1, 1);
    wait_s(0.3);
    check(boat.xv < fast - 0.5f, "B held: it slows", boat.xv);
    fake_js_send(pad, JS_EVENT_BUTTON, 1, 0);
    float rot = boat.rot;
    fake_js_send(pad, JS_EVENT_AXIS, 6, 32767);
    wait_s(0.4);
    check(boat.rot > rot + 10, "d-pad right: it turns right", boat.rot - rot);
    fake_js_send(pad, JS_EVENT_AXIS, 6, 0);
    rot = boat.rot;
    fake_js_send(pad, JS_EVENT_AXIS, 0, -32767);
    wait_s(0.4);
    check(boat.rot < rot - 10, "left stick left: it turns left", boat.rot - rot);
    fake_js_send(pad, JS_EVENT_AXIS, 0, 0);
    rot = boat.rot;
    fake_js_send(pad, JS_EVENT_AXIS, 5, 32767);
    wait_s(0.3);
    check(boat.rot == rot, "right trigger: no turn", boat.rot - rot);
    quit_requested = 1;
}

// Allegro reads its settings from the folder ALLEGRO names; the settings
// already in force there (the sanitizer runs' silent sound) are kept.
bool point_allegro_at(const std::string &dir, const std::string &device)
{
    std::string cfg = dir + "/allegro.cfg";
    FILE *f = fopen(cfg.c_str(), "w");
    if (!f)
        return false;
    if (const char *old = getenv("ALLEGRO")) {
        if (FILE *g = fopen((std::string(old) + "/allegro.cfg").c_str(), "r")) {
            for (int c; (c = fgetc(g)) != EOF;)
                fputc(c, f);
            fclose(g);
        }
    }
    fprintf(f, "\n[joystick]\njoystick_device_0 = %s\njoystick_device_1 = %s/none\n", device.c_str(), dir.c_str());
    fclose(f);
    return setenv("ALLEGRO", dir.c_str(), 1) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    char tmpl[] = "/tmp/tavuna_pads_e2e_XXXXXX";
    if (argc != 2 || !mkdtemp(tmpl)) {
        fprintf(stderr, "usage: pads_driver <data folder>\n");
        return 2;
    }
    std::string dir = tmpl, device = dir + "/js0";
    pad = fake_js(device, 8, 11, {2, 5});
    bool ready = pad >= 0 && point_allegro_at(dir, device) && chdir(argv[1]) == 0 && startup();
    if (ready) {
        check(num_joysticks == 1, "start-up found the pad", num_joysticks);
        std::thread hands(work_the_pad);
        race_exit e = start_race(mode_practice);
        hands.join();
        check(e == race_to_exit, "the race ended on the quit request", e);
    }
    fake_js_remove(pad);
    unlink((dir + "/allegro.cfg").c_str());
    rmdir(dir.c_str());
    if (!ready)
        return 1;
    return failures ? 1 : 0;
}
