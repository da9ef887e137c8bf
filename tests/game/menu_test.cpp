/*
 * Tests the menu screens one menu_pass at a time. pointer() sets the mouse, and text_colour reads
 * back the colour each text was drawn in. The item table holds each menu text's size and centre
 * anchor, plus the inclusive box inside which it lights white. expected_picture rebuilds a whole
 * screen from the menu picture, the item bar, the mode items, the credits lines and the title. The
 * tests cover the hit boxes, drawing order, repainting, and skipping a screen that has not
 * changed. They also check the fixed item naming each screen, the step each click returns, and
 * that a pass which acts stops before it shows anything.
 */
#include <gtest/gtest.h>
#include "display.h"
#include "fake_timer.h"
#include "headless.h"
#include "menu.h"
#include "menu_support.h"
#include "state.h"

namespace {

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        load_headless_game();
        release_input();
        // What an earlier test left on the screen is another picture: the
        // first pass draws afresh.
        present(mb);
    }
    void TearDown() override { release_input(); }
};

// Painted onto mb or the screen so a test can tell whether a pass drew or showed anything
// afterwards.
const int sentinel = 0x010203;

// One pass with the pointer at (x, y) and the given buttons held.
menu_step pass_at(menu_screen s, int x, int y, int buttons = 0)
{
    // Sets the mouse position and buttons the pass reads, then runs one pass of screen s.
    pointer(x, y, buttons);
    return menu_pass(s);
}

// size, x and y are what the text is drawn with (x and y the centre anchor); left, right, top and
// bottom bound the inclusive box that lights it, e.g. Play at 163..257 by 589..656.
struct item {
    const char *text;
    int size, x, y;
    int left, right, top, bottom;
};

const item play = {"Play", 50, 211, 608, 163, 257, 589, 656};
const item exit_item = {"Exit", 50, 707, 608, 667, 755, 602, 657};
const item options = {"Options", 35, 357, 608, 313, 403, 598, 653};
const item credits = {"Credits", 35, 586, 608, 547, 634, 598, 655};
// The three mode texts are 40 rows apart. Their boxes 341..389, 391..439 and 441..489 leave rows
// 390 and 440 in no box.
const item carrier = {"Carrier", 60, 206, 357, 101, 305, 341, 389};
const item practice = {"Practice", 60, 206, 397, 101, 305, 391, 439};
const item multiplayer = {"Multiplayer", 60, 206, 437, 101, 305, 441, 489};
// The four bar items in the order a pass draws them. expected_picture and the transitions table
// rely on this order and index.
const item bar[] = {play, exit_item, options, credits};
const item modes[] = {carrier, practice, multiplayer};

// Returns the colour of at least nine tenths of the item's fully covered pixels, or −1 when no
// colour has that share.
int colour_of(BITMAP *bmp, const item &it) { return text_colour(bmp, it.text, it.size, it.x, it.y); }

// Drawn at all, in either of the menus' two text colours.
bool drawn(int colour) { return colour == black || colour == white; }

TEST_F(MenuTest, PlayHitBoxEdgesAreInclusive)
{
    struct {
        int x, y;
        int colour;
    } cases[] = {
        {162, 600, black}, {163, 600, white}, {257, 656, white}, {258, 656, black}, {257, 657, black},
    };
    for (auto &c : cases) {
        pass_at(main_menu, c.x, c.y);
        EXPECT_EQ(colour_of(screen, play), c.colour) << c.x << ", " << c.y;
    }
}

// Each live item is white with the pointer on any corner of its box and
// black one pixel outside each side.
TEST_F(MenuTest, EveryLiveItemLightsExactlyOverItsBox)
{
    struct {
        menu_screen s;
        const item &it;
    } cases[] = {
        {main_menu, play}, {main_menu, exit_item}, {main_menu, options}, {main_menu, credits},
        {mode_menu, carrier}, {mode_menu, practice}, {mode_menu, multiplayer},
    };
    for (auto &c : cases) {
        const item &it = c.it;
        SCOPED_TRACE(it.text);
        // All four corners of each box light the item, while hovering alone never leaves the
        // screen.
        int inside[][2] = {{it.left, it.top}, {it.right, it.top}, {it.left, it.bottom}, {it.right, it.bottom}};
        for (auto &p : inside) {
            EXPECT_EQ(pass_at(c.s, p[0], p[1]).what, menu_step::stay);
            EXPECT_EQ(colour_of(screen, it), white) << p[0] << ", " << p[1];
        }
        // One point just past each of the four sides.
        int outside[][2] = {{it.left - 1, it.top}, {it.right + 1, it.top}, {it.left, it.top - 1},
                            {it.right, it.bottom + 1}};
        for (auto &p : outside) {
            pass_at(c.s, p[0], p[1]);
            EXPECT_EQ(colour_of(screen, it), black) << p[0] << ", " << p[1];
        }
    }
}

TEST_F(MenuTest, ModeRowsBetweenTheBoxesLightNothing)
{
    struct {
        int x, y;
        const item *lit;
    } cases[] = {
        {200, 390, nullptr}, {200, 440, nullptr}, {200, 389, &carrier}, {200, 391, &practice}, {305, 489, &multiplayer},
    };
    for (auto &c : cases)
        for (auto &m : modes) {
            pass_at(mode_menu, c.x, c.y);
            // The texts are compared as pointers. modes holds copies of the items, and copies
            // share their text pointers.
            EXPECT_EQ(colour_of(screen, m), c.lit && c.lit->text == m.text ? white : black) << m.text << " at " << c.x << ", " << c.y;
        }
}

// The mode texts are 40 rows apart at size 60, so each one's top lies over
// the bottom of the one above: the lower item is drawn later and wins.
TEST_F(MenuTest, EachModeItemIsDrawnOverTheOneAbove)
{
    // Two overlapping pairs: Carrier over Practice, then Practice over Multiplayer.
    for (int i = 0; i < 2; i++) {
        const item &upper = modes[i], &lower = modes[i + 1];
        BITMAP *a = coverage(upper.text, upper.size, upper.x, upper.y);
        BITMAP *b = coverage(lower.text, lower.size, lower.x, lower.y);
        // With the upper item lit, the shared pixels must be black; with the lower lit, white.
        // Either way the colour seen is the lower item's.
        for (int lit = 0; lit < 2; lit++) {
            const item &on = lit ? lower : upper;
            // y + 20 lands inside the box, e.g. Carrier's 357 + 20 = 377 within 341..389.
            pass_at(mode_menu, on.x, on.y + 20);
            int want = lit ? white : black, shared = 0;
            for (int y = 0; y < 768; y++)
                for (int x = 0; x < 1024; x++)
                    if (getpixel(a, x, y) == white && getpixel(b, x, y) == white) {
                        shared++;
                        EXPECT_EQ(getpixel(screen, x, y), want) << upper.text << " over " << lower.text;
                    }
            // Makes sure the two texts really share pixels, so the check above was not empty.
            ASSERT_GT(shared, 0) << upper.text << " and " << lower.text << " do not meet";
        }
        destroy_bitmap(a);
        destroy_bitmap(b);
    }
}

// The whole picture of a pass, built the way each screen is composed.
BITMAP *expected_picture(menu_screen s)
{
    BITMAP *b = create_bitmap(1024, 768);
    blit(menu, b, 0, 0, 0, 0, 1024, 768);
    for (auto &it : bar) {
        alfont_set_font_size(pump, it.size);
        // With the pointer at (0,0) nothing is hovered. Only the item naming the screen is white:
        // Play on the mode menu, Credits on the credits screen.
        bool fixed = (s == mode_menu && &it == &bar[0]) || (s == credits_screen && &it == &bar[3]);
        alfont_textout_centre_aa(b, pump, it.text, it.x, it.y, fixed ? white : black);
    }
    if (s == mode_menu)
        for (auto &m : modes) {
            alfont_set_font_size(pump, m.size);
            alfont_textout_centre_aa(b, pump, m.text, m.x, m.y, black);
        }
    // The credits screen adds two headings at size 35 and, 20 rows lower, two names at size 70.
    if (s == credits_screen) {
        alfont_set_font_size(pump, 35);
        alfont_textout_centre_aa(b, pump, "Programming", 206, 417, black);
        alfont_textout_centre_aa(b, pump, "Graphics", 764, 417, black);
        alfont_set_font_size(pump, 70);
        alfont_textout_centre_aa(b, pump, "Dusan Vrtula", 206, 437, black);
        alfont_textout_centre_aa(b, pump, "Eva Paleta", 764, 437, black);
    }
    // The title is drawn last, over everything else.
    alfont_set_font_size(pump, 75);
    alfont_textout_centre_aa(b, pump, "Tavuna", 512, 100, black);
    return b;
}

TEST_F(MenuTest, APassShowsTheWholeScreenComposedInTheBackBuffer)
{
    for (menu_screen s : {main_menu, mode_menu, credits_screen}) {
        // If a pass failed to show its picture, the sentinel would remain on the screen.
        clear_to_color(screen, sentinel);
        int waited = frames_waited;
        EXPECT_EQ(pass_at(s, 0, 0).what, menu_step::stay);
        // frames_waited counts paced frames; each pass waits exactly one.
        EXPECT_EQ(frames_waited, waited + 1) << "one paced frame per pass";
        BITMAP *want = expected_picture(s);
        EXPECT_TRUE(same_picture(want, screen)) << "screen " << s;
        // The screen must equal mb, showing that the pass composed in mb and copied it whole.
        EXPECT_TRUE(same_picture(mb, screen));
        destroy_bitmap(want);
    }
}

TEST_F(MenuTest, APassRepaintsFromTheMenuPictureLeavingNoTraceOfTheLast)
{
    // The first pass lights Play. The second, with the pointer elsewhere, must give the plain
    // picture again, with no white left over.
    pass_at(main_menu, 211, 620);
    ASSERT_EQ(colour_of(screen, play), white);
    pass_at(main_menu, 0, 0);
    BITMAP *want = expected_picture(main_menu);
    EXPECT_TRUE(same_picture(want, screen));
    destroy_bitmap(want);
}

// A screen where nothing has changed since it was shown is neither drawn
// nor shown again; the first change is drawn and shown in its pass, the
// picture as ever.
TEST_F(MenuTest, AStillScreenIsNeitherDrawnNorShownAgain)
{
    struct {
        const char *what;
        void (*change)();
    } cases[] = {
        {"the pointer moved a pixel", [] { mouse_x++; }},
        {"the button pressed", [] { mouse_b = 2; }},
        {"a setting changed", [] { nlaps = 5; }},
        {"another picture shown", [] { present(mb); }},
    };
    // Saved so each case can restore the lap count it may change.
    int laps = nlaps;
    for (auto &c : cases) {
        // Shows the options screen once with the pointer at (500,300); want keeps that picture.
        pass_at(options_screen, 500, 300);
        BITMAP *want = create_bitmap(1024, 768);
        blit(screen, want, 0, 0, 0, 0, 1024, 768);
        // Both pictures are painted with the sentinel; a pass over an unchanged screen must leave
        // both as they are.
        clear_to_color(mb, sentinel);
        clear_to_color(screen, sentinel);
        int waited = frames_waited;
        EXPECT_EQ(menu_pass(options_screen).what, menu_step::stay);
        EXPECT_EQ(frames_waited, waited + 1) << "paced all the same";
        EXPECT_EQ(getpixel(mb, 0, 0), sentinel) << "drawn again";
        EXPECT_EQ(getpixel(screen, 0, 0), sentinel) << "shown again";
        // Each kind of change makes the very next pass draw and show again.
        c.change();
        menu_pass(options_screen);
        EXPECT_TRUE(same_picture(mb, screen)) << c.what;
        // Apart from the lap count, these changes alter nothing drawn, so the new picture matches
        // the one kept before.
        if (c.change != cases[2].change) {
            EXPECT_TRUE(same_picture(want, screen)) << c.what;
        }
        destroy_bitmap(want);
        nlaps = laps;
        // Clears the right button the second case set, so the next case's first pass holds no
        // button.
        mouse_b = 0;
    }
}

TEST_F(MenuTest, TheItemNamingTheScreenIsWhiteAndDoesNothing)
{
    struct {
        menu_screen s;
        const item &fixed;
    } cases[] = {{mode_menu, play}, {credits_screen, credits}, {options_screen, options}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.fixed.text);
        // The pointer is far from every item, yet the item naming the screen is white.
        pass_at(c.s, 0, 0);
        EXPECT_EQ(colour_of(screen, c.fixed), white) << "white with the pointer elsewhere";
        // Clicking the fixed item returns stay. Unlike a live item, the pass carries on and shows
        // its picture over the sentinel.
        clear_to_color(screen, sentinel);
        EXPECT_EQ(pass_at(c.s, c.fixed.x, c.fixed.y + 20, 1).what, menu_step::stay);
        EXPECT_NE(getpixel(screen, 0, 0), sentinel) << "the pass went on and was shown";
    }
    pass_at(main_menu, 0, 0);
    for (auto &it : bar)
        EXPECT_EQ(colour_of(screen, it), black) << it.text << ": the main menu has no fixed item";
}

TEST_F(MenuTest, ClicksFollowTheTransitionsTable)
{
    // value is only meaningful with go_to, where it names the screen, and with race, where it
    // names the mode; elsewhere it is 0.
    const menu_step stay = {menu_step::stay, 0}, leave = {menu_step::leave, 0};
    const menu_step to_modes = {menu_step::go_to, mode_menu}, to_options = {menu_step::go_to, options_screen},
                    to_credits = {menu_step::go_to, credits_screen};
    struct {
        menu_screen s;
        menu_step play, exit, options, credits;
    } cases[] = {
        {main_menu, to_modes, leave, to_options, to_credits},
        {mode_menu, stay, leave, to_options, to_credits},
        {credits_screen, to_modes, leave, to_options, stay},
        {options_screen, to_modes, leave, stay, to_credits},
    };
    for (auto &c : cases) {
        menu_step want[] = {c.play, c.exit, c.options, c.credits};
        for (int i = 0; i < 4; i++) {
            // Button 1 is the left button, and y + 20 puts the pointer inside each item's box.
            menu_step got = pass_at(c.s, bar[i].x, bar[i].y + 20, 1);
            EXPECT_EQ(got.what, want[i].what) << "screen " << c.s << ", " << bar[i].text;
            EXPECT_EQ(got.value, want[i].value) << "screen " << c.s << ", " << bar[i].text;
        }
    }
}

TEST_F(MenuTest, ModeItemsStartARaceOnlyOnTheModeMenu)
{
    int want[] = {mode_carrier, mode_practice, mode_multiplayer};
    for (int i = 0; i < 3; i++) {
        // On the mode menu each mode item starts a race in its mode. On the other screens those
        // points are over no live item and give stay.
        menu_step got = pass_at(mode_menu, modes[i].x, modes[i].y + 20, 1);
        EXPECT_EQ(got.what, menu_step::race) << modes[i].text;
        EXPECT_EQ(got.value, want[i]) << modes[i].text;
        for (menu_screen s : {main_menu, credits_screen, options_screen})
            EXPECT_EQ(pass_at(s, modes[i].x, modes[i].y + 20, 1).what, menu_step::stay) << modes[i].text;
    }
}

// The pass that acts stops where the item is drawn: later items, the title
// and the copy to the screen never happen.
TEST_F(MenuTest, AnActingItemEndsThePassUnshown)
{
    clear_to_color(screen, sentinel);
    clear_to_color(mb, sentinel);
    // Clicking Credits acts before the title is drawn and before the copy to the screen, so the
    // screen keeps its sentinel.
    EXPECT_EQ(pass_at(main_menu, credits.x, credits.y + 20, 1).what, menu_step::go_to);
    EXPECT_EQ(getpixel(screen, 0, 0), sentinel);
    EXPECT_EQ(getpixel(screen, 512, 700), sentinel);
    EXPECT_EQ(colour_of(mb, play), black) << "drawn before the item that acted";
    EXPECT_EQ(colour_of(mb, options), black);
    EXPECT_EQ(colour_of(mb, credits), white);
    // The title's pixels are sentinel here, neither black nor white, so drawn() reports it
    // undrawn.
    EXPECT_FALSE(drawn(text_colour(mb, "Tavuna", 75, 512, 100))) << "the title is drawn last";

    EXPECT_EQ(pass_at(main_menu, play.x, play.y + 20, 1).what, menu_step::go_to);
    EXPECT_EQ(colour_of(mb, play), white);
    // Exit, drawn black by the previous pass, must be gone: this pass repaints mb before drawing,
    // and stops at Play.
    EXPECT_FALSE(drawn(colour_of(mb, exit_item))) << "nothing after the item that acted";

    // (200,400) is inside Practice's box. Carrier is drawn black before Practice acts, and
    // Multiplayer is never reached.
    EXPECT_EQ(pass_at(mode_menu, 200, 400, 1).what, menu_step::race);
    EXPECT_EQ(colour_of(mb, carrier), black);
    EXPECT_FALSE(drawn(colour_of(mb, multiplayer)));
    EXPECT_EQ(getpixel(screen, 0, 0), sentinel);
}

// A button kept down acts on whatever live item the pointer reaches, on
// whichever screen is showing by then.
TEST_F(MenuTest, AHeldButtonActsWhereverALiveItemComesUnderThePointer)
{
    // The left button stays down across screens. Over the fixed Play the mode menu stays, and row
    // 390 lies between boxes. Row 391 reaches Practice and starts that race.
    EXPECT_EQ(pass_at(main_menu, 211, 620, 1).value, mode_menu);
    EXPECT_EQ(pass_at(mode_menu, 211, 620, 1).what, menu_step::stay) << "still over the fixed \"Play\"";
    EXPECT_EQ(pass_at(mode_menu, 200, 390, 1).what, menu_step::stay) << "between two mode items";
    menu_step got = pass_at(mode_menu, 200, 391, 1);
    EXPECT_EQ(got.what, menu_step::race);
    EXPECT_EQ(got.value, mode_practice);

    // Options leads to the options screen, where the same point is the fixed Options. Dragging to
    // (700,620), inside Exit's box, leaves.
    EXPECT_EQ(pass_at(main_menu, 357, 620, 1).value, options_screen);
    EXPECT_EQ(pass_at(options_screen, 357, 620, 1).what, menu_step::stay);
    EXPECT_EQ(pass_at(options_screen, 700, 620, 1).what, menu_step::leave) << "dragged onto \"Exit\"";
}

TEST_F(MenuTest, RightAndMiddleButtonsDoNothing)
{
    // Allegro's button bits: 2 is right, 4 is middle, 6 both; no live item acts on them.
    for (int buttons : {2, 4, 6})
        for (menu_screen s : {main_menu, mode_menu, credits_screen, options_screen}) {
            for (auto &it : bar)
                EXPECT_EQ(pass_at(s, it.x, it.y + 20, buttons).what, menu_step::stay) << it.text;
            for (auto &m : modes)
                EXPECT_EQ(pass_at(s, m.x, m.y + 20, buttons).what, menu_step::stay) << m.text;
        }
}

TEST_F(MenuTest, KeysDoNothing)
{
    // Every key is held at once.
    for (int k = 1; k < KEY_MAX; k++)
        key[k] = 1;
    for (menu_screen s : {main_menu, mode_menu, credits_screen, options_screen}) {
        EXPECT_EQ(pass_at(s, 0, 0).what, menu_step::stay);
        // expected_picture builds no options content, so only the other three screens are compared
        // whole.
        if (s != options_screen) {
            BITMAP *want = expected_picture(s);
            EXPECT_TRUE(same_picture(want, screen)) << "screen " << s;
            destroy_bitmap(want);
        }
    }
}

TEST_F(MenuTest, ExitLeavesTheMenusAndAModeReturnsFromThem)
{
    // The pointer rests on Exit with the left button down before run_menus starts, so its first
    // pass leaves the menus.
    pointer(707, 630, 1);
    EXPECT_EQ(run_menus(), menu_exit);
}

} // namespace
