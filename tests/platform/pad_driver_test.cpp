// The game's pad calls on Allegro's real Linux joystick driver, headless,
// fed by fake devices.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "controls_text.h"
#include "fake_js.h"
#include "pad_driver.h"
#include "pads.h"

extern "C" {
// The Linux driver's list, which Allegro's X system hands out; the system
// without devices has only "no joystick".
extern _DRIVER_INFO _linux_joystick_driver_list[];
}

namespace {

_DRIVER_INFO *linux_drivers() { return _linux_joystick_driver_list; }

class PadDriver : public ::testing::Test {
protected:
    std::string dir;
    int saved_stderr = -1;

    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        // Settings in memory only: nothing written back to a file.
        set_config_data("", 0);
        system_driver->joystick_drivers = linux_drivers;
    }
    void SetUp() override
    {
        char tmpl[] = "/tmp/tavuna_pads_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // No device beyond those a test gives, whatever this machine has.
        for (int i = 0; i < 2; i++)
            device(i, dir + "/none");
    }
    std::vector<int> pads;   // the kernel's ends, by pad

    void TearDown() override
    {
        remove_joystick();
        for (int fd : pads)
            fake_js_remove(fd);
        unlink((dir + "/not_a_pad").c_str());
        rmdir(dir.c_str());
    }
    void device(int n, const std::string &path)
    {
        char name[32];
        snprintf(name, sizeof name, "joystick_device_%d", n);
        set_config_string("joystick", name, path.c_str());
    }
    void plug(int n, int axes, int buttons, std::initializer_list<int> at_minus = {})
    {
        std::string path = dir + "/js" + std::to_string(n);
        int fd = fake_js(path, axes, buttons, at_minus);
        ASSERT_GE(fd, 0) << path;
        pads.push_back(fd);
        device(n, path);
    }
    void send(int n, int type, int number, int value) { ASSERT_TRUE(fake_js_send(pads[n], type, number, value)); }
    // Start-up's pad call with stderr caught; what it wrote is returned.
    std::string install_caught()
    {
        std::string file = dir + "/stderr";
        fflush(stderr);
        saved_stderr = dup(2);
        int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 2);
        close(out);
        install_pads();
        poll_pads();
        fflush(stderr);
        dup2(saved_stderr, 2);
        close(saved_stderr);
        std::string said;
        if (FILE *f = fopen(file.c_str(), "r")) {
            for (int c; (c = fgetc(f)) != EOF;)
                said += (char)c;
            fclose(f);
        }
        unlink(file.c_str());
        return said;
    }
};

TEST_F(PadDriver, NoPadOrNoJoystickIsNoErrorAndSaysNothing)
{
    // No device at all.
    EXPECT_EQ(install_caught(), "");
    EXPECT_EQ(num_joysticks, 0);
    EXPECT_EQ(shown(pad_held(0)), "none");
    remove_joystick();
    // A device that answers no joystick's questions.
    std::string file = dir + "/not_a_pad";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    device(0, file);
    EXPECT_EQ(install_caught(), "");
    EXPECT_EQ(num_joysticks, 0);
    EXPECT_EQ(shown(pad_held(0)), "none");
}

TEST_F(PadDriver, TheUsualDevicesAbsentOnThisMachine)
{
    if (access("/dev/input/js0", F_OK) == 0 || access("/dev/js0", F_OK) == 0)
        GTEST_SKIP() << "this machine has a joystick device";
    set_config_string("joystick", "joystick_device_0", nullptr);
    set_config_string("joystick", "joystick_device_1", nullptr);
    EXPECT_EQ(install_caught(), "");
    EXPECT_EQ(num_joysticks, 0);
    EXPECT_EQ(shown(pad_held(0)), "none");
}

// Xbox 360 pad (xpad), and the DualShock 4 likewise: eight axes (left
// stick x y, left trigger, right stick x y, right trigger, hat x y), A /
// cross first, B / circle second.
TEST_F(PadDriver, AnXbox360PadThroughTheRealDriver)
{
    plug(0, 8, 11, {2, 5});
    EXPECT_EQ(install_caught(), "");
    ASSERT_EQ(num_joysticks, 1);
    // Two axes to a stick: the left stick, the left trigger with the right
    // stick's x, its y with the right trigger, the hat.
    ASSERT_EQ(joy[0].num_sticks, 4);
    EXPECT_EQ(joy[0].stick[1].axis[0].pos, -127) << "the left trigger at rest";
    EXPECT_EQ(joy[0].num_buttons, 11);
    EXPECT_EQ(shown(pad_held(0)), "none") << "at rest, triggers and all";
    struct {
        const char *what;
        int type, number, value;
        const char *want;
    } cases[] = {
        {"A", JS_EVENT_BUTTON, 0, 1, "thrust"},
        {"B", JS_EVENT_BUTTON, 1, 1, "brake"},
        {"X", JS_EVENT_BUTTON, 2, 1, "none"},
        {"left stick full left", JS_EVENT_AXIS, 0, -32767, "left"},
        {"left stick full right", JS_EVENT_AXIS, 0, 32767, "right"},
        {"left stick right, just within the dead zone (32)", JS_EVENT_AXIS, 0, 8514, "none"},
        {"left stick right, just beyond it (33)", JS_EVENT_AXIS, 0, 8515, "right"},
        {"left stick left, just within the dead zone", JS_EVENT_AXIS, 0, -8514, "none"},
        {"left stick left, just beyond it", JS_EVENT_AXIS, 0, -8515, "left"},
        {"left stick down", JS_EVENT_AXIS, 1, 32767, "none"},
        {"hat left", JS_EVENT_AXIS, 6, -32767, "left"},
        {"hat right", JS_EVENT_AXIS, 6, 32767, "right"},
        {"hat up", JS_EVENT_AXIS, 7, -32767, "none"},
        {"left trigger pressed", JS_EVENT_AXIS, 2, 32767, "none"},
        {"right trigger pressed", JS_EVENT_AXIS, 5, 32767, "none"},
        {"right stick right", JS_EVENT_AXIS, 3, 32767, "none"},
    };
    for (auto &c : cases) {
        send(0, c.type, c.number, c.value);
        poll_pads();
        EXPECT_EQ(shown(pad_held(0)), c.want) << c.what;
        bool trigger = c.type == JS_EVENT_AXIS && (c.number == 2 || c.number == 5);
        send(0, c.type, c.number, trigger ? -32767 : 0);
        poll_pads();
        ASSERT_EQ(shown(pad_held(0)), "none") << c.what << ", let go";
    }
}

// A SNES-style pad: the d-pad is its only pair of axes.
TEST_F(PadDriver, AnSnesStylePadThroughTheRealDriver)
{
    plug(0, 2, 10);
    EXPECT_EQ(install_caught(), "");
    ASSERT_EQ(num_joysticks, 1);
    ASSERT_EQ(joy[0].num_sticks, 1);
    send(0, JS_EVENT_AXIS, 0, -32767);
    send(0, JS_EVENT_BUTTON, 0, 1);
    poll_pads();
    EXPECT_EQ(shown(pad_held(0)), "thrust left");
    send(0, JS_EVENT_AXIS, 0, 32767);
    send(0, JS_EVENT_BUTTON, 0, 0);
    send(0, JS_EVENT_BUTTON, 1, 1);
    poll_pads();
    EXPECT_EQ(shown(pad_held(0)), "brake right");
}

TEST_F(PadDriver, TwoPadsEachHeldForItself)
{
    plug(0, 8, 11, {2, 5});
    plug(1, 8, 13, {2, 5});
    EXPECT_EQ(install_caught(), "");
    ASSERT_EQ(num_joysticks, 2);
    send(1, JS_EVENT_BUTTON, 0, 1);
    send(1, JS_EVENT_AXIS, 6, 32767);
    send(0, JS_EVENT_BUTTON, 1, 1);
    poll_pads();
    EXPECT_EQ(shown(pad_held(0)), "brake");
    EXPECT_EQ(shown(pad_held(1)), "thrust right");
}

} // namespace
