// Gamepads, headless: the tests write Allegro's pad state as its Linux
// driver would and the fake pad driver's poll leaves it alone.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "autopilot.h"
#include "controls_text.h"
#include "fake_pads.h"
#include "handling.h"
#include "headless.h"
#include "pads.h"
#include "race.h"
#include "state.h"

namespace {

// A pad laid out as Allegro's Linux driver lays out the kernel's axes: two
// to a stick in order, a last odd one alone.
struct layout {
    const char *name;
    int axes, buttons;
    std::vector<int> at_minus;   // axes whose rest is -127: the analogue triggers
    int dpad;                    // the kernel's number of the d-pad's x axis
};

const layout xbox360 = {"Xbox 360 (xpad)", 8, 11, {2, 5}, 6};
const layout ds4 = {"DualShock 4", 8, 13, {2, 5}, 6};
const layout dual_action = {"twin sticks, hat last", 6, 12, {}, 4};
const layout snes = {"SNES style, d-pad as the only stick", 2, 10, {}, 0};
const layout xbox_wireless = {"Xbox 360 wireless, d-pad as buttons", 6, 15, {2, 5}, -1};

JOYSTICK_AXIS_INFO &axis(JOYSTICK_INFO &j, int n)
{
    for (int s = 0;; s++) {
        if (n < j.stick[s].num_axis)
            return j.stick[s].axis[n];
        n -= j.stick[s].num_axis;
    }
}

// Plugs pad n in, at rest.
JOYSTICK_INFO &plug(int n, const layout &l)
{
    JOYSTICK_INFO &j = joy[n];
    j = JOYSTICK_INFO{};
    j.flags = JOYFLAG_ANALOGUE;
    for (int a = 0; a < l.axes && j.num_sticks < MAX_JOYSTICK_STICKS; j.num_sticks++) {
        int in_stick = a == l.axes - 1 ? 1 : 2;
        j.stick[j.num_sticks].num_axis = in_stick;
        a += in_stick;
    }
    j.num_buttons = l.buttons;
    for (int a : l.at_minus)
        axis(j, a).pos = -127;
    if (num_joysticks < n + 1)
        num_joysticks = n + 1;
    return j;
}

class PadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        load_headless_game();
        fresh_race(mode_practice);
    }
    void TearDown() override { release_input(); }
};

TEST_F(PadsTest, EachControlFromAPadAloneOnCommonLayouts)
{
    struct {
        const char *what;
        int button;   // -1: none
        int axis;     // the kernel's axis number, -1: none; -2: the d-pad's x
        int pos;
        const char *want;
    } cases[] = {
        {"at rest, triggers and all", -1, -1, 0, "none"},
        {"first button: thrust", 0, -1, 0, "thrust"},
        {"second button: brake", 1, -1, 0, "brake"},
        {"third button: nothing", 2, -1, 0, "none"},
        {"left stick left", -1, 0, -127, "left"},
        {"left stick right", -1, 0, 127, "right"},
        {"left stick up: nothing", -1, 1, -127, "none"},
        {"d-pad left", -1, -2, -127, "left"},
        {"d-pad right", -1, -2, 127, "right"},
    };
    for (const layout &l : {xbox360, ds4, dual_action, snes, xbox_wireless})
        for (auto &c : cases) {
            if (c.axis == -2 && l.dpad < 0)
                continue;
            release_input();
            JOYSTICK_INFO &j = plug(0, l);
            if (c.button >= 0)
                j.button[c.button].b = 1;
            if (c.axis != -1)
                axis(j, c.axis == -2 ? l.dpad : c.axis).pos = c.pos;
            EXPECT_EQ(shown(pad_held(0)), c.want) << l.name << ": " << c.what;
        }
}

// What must not steer: the right stick, the triggers pressed, axes of
// devices that are no pad.
TEST_F(PadsTest, AxesBesideTheStickAndTheDpadDoNotSteer)
{
    struct {
        const char *what;
        layout l;
        int axis, pos;
    } cases[] = {
        {"right stick x", xbox360, 3, 127},
        {"right stick y", xbox360, 4, -127},
        {"left trigger pressed", xbox360, 2, 127},
        {"right trigger pressed", ds4, 5, 127},
        {"right stick on a pad without hat", xbox_wireless, 3, -127},
        {"a lone pedal", {"pedal", 1, 0, {}, -1}, 0, -127},
        {"a stick with a throttle: the stick's y", {"throttle", 3, 4, {}, -1}, 1, -127},
        {"a stick with a throttle: the throttle", {"throttle", 3, 4, {}, -1}, 2, -127},
        {"all five sticks filled: more may be dropped", {"ten axes", 10, 4, {}, -1}, 8, -127},
    };
    for (auto &c : cases) {
        release_input();
        axis(plug(0, c.l), c.axis).pos = c.pos;
        EXPECT_EQ(shown(pad_held(0)), "none") << c.what;
    }
    // A d-pad that Allegro put into a stick's second axis (odd axes before
    // the hat) is still the last pair.
    release_input();
    axis(plug(0, {"x, y, z, hat", 5, 4, {}, 3}), 3).pos = 127;
    EXPECT_EQ(shown(pad_held(0)), "right");
}

TEST_F(PadsTest, TheDeadZoneIsAQuarterOfTheTravel)
{
    struct {
        int pos;
        const char *want;
    } cases[] = {
        {-128, "left"}, {-127, "left"}, {-33, "left"}, {-32, "none"}, {-1, "none"},
        {0, "none"},    {1, "none"},    {32, "none"},  {33, "right"}, {127, "right"},
    };
    for (int on : {0, xbox360.dpad})
        for (auto &c : cases) {
            release_input();
            axis(plug(0, xbox360), on).pos = c.pos;
            EXPECT_EQ(shown(pad_held(0)), c.want) << "axis " << on << " at " << c.pos;
        }
}

TEST_F(PadsTest, NoPadNoControls)
{
    EXPECT_EQ(shown(pad_held(0)), "none");
    EXPECT_EQ(shown(pad_held(1)), "none");
    // A pad's record left behind by a driver that then failed counts for
    // nothing: only the first num_joysticks pads are there.
    plug(0, xbox360).button[0].b = 1;
    plug(1, xbox360).button[0].b = 1;
    num_joysticks = 1;
    EXPECT_EQ(shown(pad_held(0)), "thrust");
    EXPECT_EQ(shown(pad_held(1)), "none");
    num_joysticks = 0;
    EXPECT_EQ(shown(pad_held(0)), "none");
}

// One frame in "Practice" from speed 2 at the start heading, with what the
// player holds on the keys and on pad 1.
TEST_F(PadsTest, KeysAndThePadTogether)
{
    struct {
        const char *what;
        std::initializer_list<int> keys;
        int button;   // -1: none
        int stick;    // pad 1's stick
        float want_speed, want_rot;
    } cases[] = {
        {"pad thrust, brake key: thrust wins", {KEY_DOWN}, 0, 0, 2 + 0.05f, -50},
        {"thrust key, pad brake: thrust wins", {KEY_UP}, 1, 0, 2 + 0.05f, -50},
        {"pad brake and brake key: one brake", {KEY_DOWN}, 1, 0, 2 - 0.08f - 0.08f, -50},
        {"left key, pad right: they cancel", {KEY_LEFT}, -1, 127, 2 - 0.08f, -50},
        {"right key, pad left: they cancel", {KEY_RIGHT}, -1, -127, 2 - 0.08f, -50},
        {"pad thrust, left key: both act", {KEY_LEFT}, 0, 0, 2 + 0.05f, -51.5f},
        {"thrust key, pad right: both act", {KEY_UP}, -1, 127, 2 + 0.05f, -48.5f},
        {"keys alone with a pad at rest", {KEY_UP, KEY_LEFT}, -1, 0, 2 + 0.05f, -51.5f},
        {"player 2's keys do not add to pad 1", {KEY_W, KEY_A}, -1, 0, 2 - 0.08f, -50},
    };
    for (auto &c : cases) {
        fresh_race(mode_practice);
        boat.xv = boat.yv = 2;
        JOYSTICK_INFO &j = plug(0, xbox360);
        if (c.button >= 0)
            j.button[c.button].b = 1;
        axis(j, 0).pos = c.stick;
        for (int k : c.keys)
            key[k] = 1;
        ASSERT_EQ(race_frame(), race_goes_on) << c.what;
        EXPECT_EQ(boat.xv, c.want_speed) << c.what;
        EXPECT_EQ(boat.yv, c.want_speed) << c.what;
        EXPECT_EQ(boat.rot, c.want_rot) << c.what;
    }
}

TEST_F(PadsTest, PadOneDrivesPlayerOneInEveryModePadTwoPlayerTwoInMultiplayer)
{
    for (int mode : {mode_practice, mode_carrier, mode_multiplayer}) {
        fresh_race(mode);
        // Pad 1: thrust and left; pad 2: right on the d-pad, and the brake
        // from speed 1.
        JOYSTICK_INFO &one = plug(0, xbox360), &two = plug(1, ds4);
        one.button[0].b = 1;
        axis(one, 0).pos = -127;
        two.button[1].b = 1;
        axis(two, ds4.dpad).pos = 127;
        super.xv = super.yv = 1;
        ASSERT_EQ(race_frame(), race_goes_on);
        EXPECT_EQ(boat.xv, 0.05f) << "mode " << mode;
        EXPECT_EQ(boat.rot, -51.5f) << "mode " << mode;
        if (mode == mode_multiplayer) {
            EXPECT_EQ(super.xv, 1 - 0.08f - 0.08f);
            EXPECT_EQ(super.rot, -73.5f);
        }
        if (mode == mode_practice) {
            EXPECT_EQ(super.xv, 1) << "nobody drives the opponent";
            EXPECT_EQ(super.rot, -75);
        }
    }
}

TEST_F(PadsTest, MultiplayerEachPadDrivesItsOwnBoatBesideTheKeys)
{
    fresh_race(mode_multiplayer);
    JOYSTICK_INFO &one = plug(0, snes), &two = plug(1, xbox360);
    // Player 1 on pad 1 thrusts and turns right; player 2 on pad 2 turns
    // left and on the keys thrusts.
    one.button[0].b = 1;
    axis(one, 0).pos = 127;
    axis(two, 0).pos = -127;
    key[KEY_W] = 1;
    for (int f = 0; f < 10; f++)
        ASSERT_EQ(race_frame(), race_goes_on);
    EXPECT_FLOAT_EQ(boat.xv, 0.5f);
    EXPECT_EQ(boat.rot, -50 + 15);
    EXPECT_FLOAT_EQ(super.xv, 0.5f);
    EXPECT_EQ(super.rot, -75 - 15);
    // Pad 2's brake slows player 2 alone.
    key[KEY_W] = 0;
    two.button[1].b = 1;
    ASSERT_EQ(race_frame(), race_goes_on);
    EXPECT_FLOAT_EQ(boat.xv, 0.55f);
    EXPECT_FLOAT_EQ(super.xv, 0.5f - 0.16f);
}

TEST_F(PadsTest, OnePadInMultiplayerDrivesPlayerOneOnly)
{
    fresh_race(mode_multiplayer);
    JOYSTICK_INFO &one = plug(0, xbox360);
    one.button[0].b = 1;
    axis(one, xbox360.dpad).pos = 127;
    for (int f = 0; f < 10; f++)
        ASSERT_EQ(race_frame(), race_goes_on);
    EXPECT_FLOAT_EQ(boat.xv, 0.5f);
    EXPECT_EQ(boat.rot, -35);
    EXPECT_EQ(super.xv, 0);
    EXPECT_EQ(super.rot, -75);
    EXPECT_EQ(super.x, 1005);
    EXPECT_EQ(super.y, 987);
}

TEST_F(PadsTest, PadsArePolledOnceAFrameEvenWhenEscapeEndsIt)
{
    int polls = pad_polls;
    ASSERT_EQ(race_frame(), race_goes_on);
    EXPECT_EQ(pad_polls, polls + 1);
    key[KEY_ESC] = 1;
    EXPECT_EQ(race_frame(), race_to_exit);
    EXPECT_EQ(pad_polls, polls + 2);
}

// A "Multiplayer" race on the keys alone, both players on the autopilot:
// the boats, frame by frame.
std::vector<BOAT> keys_race(bool idle_pads)
{
    std::vector<point> line = centre_line();
    fresh_race(mode_multiplayer);
    if (idle_pads) {
        // Plugged in and untouched: the triggers at rest, the sticks a
        // little off centre, within the dead zone.
        axis(plug(0, xbox360), 0).pos = 32;
        axis(plug(1, ds4), 0).pos = -32;
        axis(joy[1], ds4.dpad).pos = 0;
    }
    autopilot p1{line, &boat, player1_keys}, p2{line, &super, player2_keys};
    std::vector<BOAT> seen;
    for (int f = 0; f < 1200; f++) {
        p1.drive();
        p2.drive();
        if (race_frame() != race_goes_on)
            break;
        if (f % 60 == 59)
            mooove_time();
        seen.push_back(boat);
        seen.push_back(super);
    }
    return seen;
}

TEST_F(PadsTest, IdlePadsChangeNothingInAWholeRaceOnTheKeys)
{
    std::vector<BOAT> without = keys_race(false), with = keys_race(true);
    ASSERT_EQ(without.size(), 2400u);
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i < with.size(); i++)
        ASSERT_EQ(memcmp(&with[i], &without[i], sizeof(BOAT)), 0)
            << (i % 2 ? "player 2" : "player 1") << " differs in frame " << i / 2;
    // The keys drove both boats a long way.
    for (int who = 0; who < 2; who++) {
        double way = 0;
        for (size_t i = who + 2; i < without.size(); i += 2)
            way += std::hypot(without[i].x - without[i - 2].x, without[i].y - without[i - 2].y);
        EXPECT_GT(way, 4000) << "player " << who + 1;
    }
}

} // namespace
