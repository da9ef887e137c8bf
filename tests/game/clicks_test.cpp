#include <gtest/gtest.h>
#include "clicks.h"
#include "fake_timer.h"
#include "game.h"
#include "headless.h"
#include "menu.h"
#include "menu_support.h"
#include "platform.h"

namespace {

class ClicksTest : public ::testing::Test {
protected:
    int saved_laps;

    void SetUp() override
    {
        load_headless_game();
        release_input();
        catch_clicks();
        drop_clicks();
        saved_laps = nlaps;
    }
    void TearDown() override
    {
        drop_clicks();
        mouse_callback = NULL;
        release_input();
        nlaps = saved_laps;
    }
};

// What Allegro's input thread does on a change of the mouse: the globals
// first, then the hook told what changed.
void mouse_to(int x, int y, int buttons)
{
    const int down[] = {MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_RIGHT_DOWN, MOUSE_FLAG_MIDDLE_DOWN},
              up[] = {MOUSE_FLAG_LEFT_UP, MOUSE_FLAG_RIGHT_UP, MOUSE_FLAG_MIDDLE_UP};
    int flags = x != mouse_x || y != mouse_y ? MOUSE_FLAG_MOVE : 0;
    for (int i = 0; i < 3; i++) {
        int bit = 1 << i;
        if ((buttons & bit) && !(mouse_b & bit))
            flags |= down[i];
        else if (!(buttons & bit) && (mouse_b & bit))
            flags |= up[i];
    }
    mouse_x = x;
    mouse_y = y;
    mouse_b = buttons;
    if (mouse_callback)
        mouse_callback(flags);
}

// A press and release with nothing between them, at (x, y).
void click(int x, int y)
{
    mouse_to(x, y, 0);
    mouse_to(x, y, 1);
    mouse_to(x, y, 0);
}

const menu_step stay = {menu_step::stay, 0}, leave = {menu_step::leave, 0};
const menu_step to_modes = {menu_step::go_to, mode_menu}, to_options = {menu_step::go_to, options_screen},
                to_credits = {menu_step::go_to, credits_screen};

testing::AssertionResult steps(menu_step got, menu_step want)
{
    if (got.what == want.what && got.value == want.value)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "step " << got.what << " (" << got.value << "), not " << want.what << " ("
                                       << want.value << ")";
}

// A click wholly between two frames acts in the next one, once, and where
// the pointer was at the press, wherever it is by the frame.
TEST_F(ClicksTest, AClickBetweenTwoFramesActsOnceWhereItWasPressed)
{
    struct {
        menu_screen s;
        int x, y;
        menu_step act;
    } cases[] = {
        {main_menu, 357, 620, to_options},
        {main_menu, 211, 620, to_modes},
        {options_screen, 586, 620, to_credits},
        {credits_screen, 707, 620, leave},
        {mode_menu, 206, 415, {menu_step::race, mode_practice}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.s << " at " << c.x << ", " << c.y);
        click(c.x, c.y);
        mouse_to(0, 0, 0);
        EXPECT_TRUE(steps(menu_pass(c.s), c.act));
        EXPECT_TRUE(steps(menu_pass(c.s), stay));
    }
}

TEST_F(ClicksTest, AClickBetweenTwoFramesTicksABoxAndShowsItsMark)
{
    nlaps = 3;
    click(850, 70);
    menu_pass(options_screen);
    EXPECT_EQ(nlaps, 5);
    EXPECT_EQ(text_colour(screen, "X", 30, 840, 60, false), black);
}

// Pressed away from every item and let go over one: the press counts, not
// where the button came up.
TEST_F(ClicksTest, AClickMovedOntoAnItemBeforeTheFrameDoesNothing)
{
    mouse_to(0, 0, 1);
    mouse_to(707, 620, 1);
    mouse_to(707, 620, 0);
    EXPECT_TRUE(steps(menu_pass(main_menu), stay));
    EXPECT_TRUE(steps(menu_pass(main_menu), stay));
}

// A button kept down still acts wherever a live item comes under it.
TEST_F(ClicksTest, APressHeldAcrossFramesKeepsTheHeldRule)
{
    mouse_to(0, 0, 1);
    EXPECT_TRUE(steps(menu_pass(main_menu), stay));
    mouse_to(586, 620, 1);
    EXPECT_TRUE(steps(menu_pass(main_menu), to_credits));
    EXPECT_TRUE(steps(menu_pass(credits_screen), stay)) << "still over the fixed \"Credits\"";
    mouse_to(357, 620, 1);
    EXPECT_TRUE(steps(menu_pass(credits_screen), to_options));
    mouse_to(357, 620, 0);
    EXPECT_TRUE(steps(menu_pass(main_menu), stay)) << "let go";
}

// Pressed over an item, then moved off it before the frame: the frame
// reads the press where it was made, the next one the button where it is.
TEST_F(ClicksTest, APressHeldAndMovedActsFirstWhereItWasMade)
{
    mouse_to(357, 620, 1);
    mouse_to(0, 0, 1);
    EXPECT_TRUE(steps(menu_pass(main_menu), to_options));
    EXPECT_TRUE(steps(menu_pass(main_menu), stay));
    mouse_to(707, 620, 1);
    EXPECT_TRUE(steps(menu_pass(main_menu), leave));
}

// A double click, or two quick clicks on two items, is one click for the
// frame: the first.
TEST_F(ClicksTest, TwoPressesInOneFrameActOnce)
{
    click(357, 620);
    click(357, 620);
    EXPECT_TRUE(steps(menu_pass(main_menu), to_options));
    EXPECT_TRUE(steps(menu_pass(main_menu), stay));

    click(586, 620);
    click(707, 620);
    EXPECT_TRUE(steps(menu_pass(main_menu), to_credits));
    EXPECT_TRUE(steps(menu_pass(main_menu), stay));
}

TEST_F(ClicksTest, OnlyTheLeftButtonClicks)
{
    for (int button : {2, 4}) {
        mouse_to(707, 620, button);
        mouse_to(707, 620, 0);
        EXPECT_TRUE(steps(menu_pass(main_menu), stay));
    }
}

// A click in a race or while the game loads falls in no frame of the
// menus: "Exit" clicked before them does not end the game from the main
// menu's first frame.
TEST_F(ClicksTest, TheMenusDropClicksMadeBeforeThem)
{
    click(707, 620);
    mouse_to(0, 0, 0);
    int waited = frames_waited;
    quit_on_wait = true;
    EXPECT_EQ(run_menus(), menu_exit);
    quit_on_wait = false;
    quit_requested = 0;
    EXPECT_EQ(frames_waited, waited + 1) << "the main menu was shown until the quit request";
}

} // namespace
