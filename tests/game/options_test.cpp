/*
 * Drives the options screen and the races it configures without a display, checking each setting's
 * clicks, marks, frames and labels, then its effect on a race. OptionsTest copies the six settings
 * before each test and writes them back afterwards, so tests may overwrite them freely; VolumeTest
 * adds a fake sound driver on top of it. Each screen check is one options_pass: the pointer is
 * placed, then a single menu pass both handles the click and redraws, so the result is read
 * straight from screen. The race tests start a race through start_race and stop it after one frame
 * with an Escape pressed during the wait.
 */
#include <gtest/gtest.h>
#include "fake_sound.h"
#include "fake_timer.h"
#include "game.h"
#include "headless.h"
#include "menu.h"
#include "menu_support.h"
#include "race.h"
#include "state.h"
#include "track.h"

namespace {

class OptionsTest : public ::testing::Test {
protected:
    // Values of the settings at SetUp, written back in TearDown in the same index order.
    int saved[6];
    // The order nlaps, colb, cols, res, depth, vol matches the groups in boxes and the values and
    // marked arrays of the three-way test.
    int *settings[6] = {&nlaps, &colb, &cols, &res, &depth, &vol};

    void SetUp() override
    {
        load_headless_game();
        release_input();
        for (int i = 0; i < 6; i++)
            saved[i] = *settings[i];
    }
    void TearDown() override
    {
        release_input();
        for (int i = 0; i < 6; i++)
            *settings[i] = saved[i];
    }
};

// A 21 by 21 frame whose top-left corner is left, top; a click inside it stores value into
// *setting.
struct box {
    int *setting;
    int left, top, value;
};

// Every box, in the order the click tests run.
const box boxes[] = {
    {&nlaps, 800, 60, 3},  {&nlaps, 840, 60, 5},  {&nlaps, 880, 60, 7},    {&colb, 800, 90, 0},
    {&colb, 800, 120, 1},  {&colb, 800, 150, 2},  {&cols, 800, 190, 0},    {&cols, 800, 220, 1},
    {&cols, 800, 250, 2},  {&res, 800, 330, 0},   {&res, 800, 360, 1},     {&res, 800, 390, 2},
    {&depth, 800, 420, 0}, {&depth, 800, 450, 1}, {&depth, 800, 480, 2},   {&vol, 800, 510, 0},
    {&vol, 800, 540, 180}, {&vol, 800, 570, 255},
};
// Chosen outside every box's value, so any change from it shows a click was taken.
const int unset = -7;   // no box's value

void options_pass(int x, int y, int buttons)
{
    pointer(x, y, buttons);
    menu_pass(options_screen);
}

// A box counts as marked when an "X" of size 30, drawn uncentred at its corner, comes out black.
bool marked(BITMAP *bmp, const box &b) { return text_colour(bmp, "X", 30, b.left, b.top, false) == black; }

// The group of box i: the three boxes that share its setting.
int group_of(int i) { return i / 3 * 3; }

TEST_F(OptionsTest, OnlyTheInsideOfAFrameTakesAClick)
{
    for (auto &b : boxes) {
        // The four inside corners, at offsets 1 and 19, are the outermost pixels that must take a
        // click.
        int inside[][2] = {{b.left + 1, b.top + 1}, {b.left + 19, b.top + 19}, {b.left + 1, b.top + 19},
                           {b.left + 19, b.top + 1}};
        for (auto &p : inside) {
            *b.setting = unset;
            options_pass(p[0], p[1], 1);
            EXPECT_EQ(*b.setting, b.value) << p[0] << ", " << p[1];
        }
        // Midpoints of the four frame lines at offsets 0 and 20 must not take one, so the hit area
        // is exactly 19 by 19.
        int lines[][2] = {{b.left, b.top + 10}, {b.left + 20, b.top + 10}, {b.left + 10, b.top},
                          {b.left + 10, b.top + 20}};
        for (auto &p : lines) {
            *b.setting = unset;
            options_pass(p[0], p[1], 1);
            EXPECT_EQ(*b.setting, unset) << "frame line at " << p[0] << ", " << p[1];
        }
    }
}

TEST_F(OptionsTest, ClicksBesideTheBoxesOrWithOtherButtonsChangeNothing)
{
    struct {
        int x, y, buttons;
    } cases[] = {
        {810, 500, 1},   // just below the "32" frame
        {700, 70, 1},    // the laps label
        {850, 100, 1},   // the "Red" choice text
        {830, 70, 1},    // the "3" between two laps boxes
        {764, 30, 1},    // a heading
        {810, 100, 2},   // right button inside a box
        {810, 100, 4},   // middle button
    };
    // Every setting is reset to unset so a click landing on any group would show.
    for (auto &c : cases) {
        for (int *s : settings)
            *s = unset;
        options_pass(c.x, c.y, c.buttons);
        for (int *s : settings)
            EXPECT_EQ(*s, unset) << c.x << ", " << c.y << " buttons " << c.buttons;
    }
}

TEST_F(OptionsTest, AClickStoresItsValueAndShowsTheMarkInTheSamePass)
{
    struct {
        int x, y;
        int *setting, value;
        int marked_box;
    } cases[] = {
        {810, 495, &depth, 2, 14},
        {850, 70, &nlaps, 5, 1},
        {810, 545, &vol, 180, 16},
    };
    for (auto &c : cases) {
        *c.setting = unset;
        options_pass(c.x, c.y, 1);
        EXPECT_EQ(*c.setting, c.value);
        // E.g. the click at 810, 495 falls in depth's third box (top 480, inside 481 to 499), box
        // 14; group_of(14) is 12, so boxes 12, 13 and 14 are checked and only 14 must carry the X.
        int g = group_of(c.marked_box);
        for (int i = g; i < g + 3; i++)
            EXPECT_EQ(marked(screen, boxes[i]), i == c.marked_box) << "box " << i << " after a click at " << c.x
                                                                   << ", " << c.y;
    }
}

TEST_F(OptionsTest, DraggingDownThePlayerColumnSetsEachColourInTurn)
{
    colb = unset;
    int last = unset;
    for (int y = 80; y <= 180; y++) {
        options_pass(810, y, 1);
        // Inside rows are top+1 to top+19 of the boxes at 90, 120 and 150; on a frame line or in a
        // gap the held button changes nothing, so colb keeps the last value, and rows 80 to 90
        // leave it unset.
        int want = y >= 151 && y <= 169 ? 2 : y >= 121 && y <= 139 ? 1 : y >= 91 && y <= 109 ? 0 : last;
        EXPECT_EQ(colb, want) << "at y " << y;
        last = colb;
    }
    EXPECT_EQ(last, 2);
}

// The first box's value, else the second's, else the third box whatever
// the value is: depth starts at 16 and so shows "32".
TEST_F(OptionsTest, EachGroupMarksItsChoiceByTheThreeWayRule)
{
    struct {
        int values[6];   // nlaps, colb, cols, res, depth, vol
        int marked[6];   // the box of each group, 0 to 2
    } cases[] = {
        {{3, 0, 1, 0, 16, 255}, {0, 0, 1, 0, 2, 2}},   // at start
        {{5, 1, 0, 1, 1, 180}, {1, 1, 0, 1, 1, 1}},
        {{7, 2, 2, 2, 0, 0}, {2, 2, 2, 2, 0, 0}},
        {{4, -1, 9, 3, 2, 100}, {2, 2, 2, 2, 2, 2}},   // anything else
    };
    for (auto &c : cases) {
        for (int g = 0; g < 6; g++)
            *settings[g] = c.values[g];
        // No buttons and the pointer in the corner: the pass only redraws.
        options_pass(0, 0, 0);
        for (int g = 0; g < 6; g++)
            for (int i = 0; i < 3; i++)
                EXPECT_EQ(marked(screen, boxes[g * 3 + i]), i == c.marked[g])
                    << "group " << g << " value " << c.values[g] << " box " << i;
    }
}

TEST_F(OptionsTest, FramesAreBlackOutlinesOf21By21)
{
    options_pass(0, 0, 0);
    for (auto &b : boxes) {
        int l = b.left, t = b.top;
        for (int k = 0; k <= 20; k++) {
            EXPECT_EQ(getpixel(screen, l + k, t), black) << l << ", " << t;
            EXPECT_EQ(getpixel(screen, l + k, t + 20), black) << l << ", " << t;
            EXPECT_EQ(getpixel(screen, l, t + k), black) << l << ", " << t;
            EXPECT_EQ(getpixel(screen, l + 20, t + k), black) << l << ", " << t;
        }
        if (marked(screen, b))
            continue;   // the "X" reaches past its frame
        // One pixel past the right and bottom lines must not be black, so a frame is no wider than
        // 21.
        EXPECT_NE(getpixel(screen, l + 21, t + 10), black) << l << ", " << t;
        EXPECT_NE(getpixel(screen, l + 10, t + 21), black) << l << ", " << t;
    }
}

TEST_F(OptionsTest, TextsStandWhereTheirCallsPutThem)
{
    // The pass draws the whole screen, including the headings and labels outside the option boxes.
    options_pass(0, 0, 0);
    struct {
        const char *text;
        int size, x, y;
        bool centred;
        int colour;
    } cases[] = {
        {"IN GAME OPTIONS", 32, 764, 20, true, white}, {"SETTINGS", 32, 764, 290, true, white},
        {"Number of laps", 30, 700, 60, true, black},   {"Volume", 30, 700, 510, true, black},
        {"7", 30, 910, 60, true, black},                {"Blue", 30, 830, 250, false, black},
        {"1280x1024", 30, 830, 390, false, black},      {"Options", 35, 357, 608, true, white},
        {"Tavuna", 75, 512, 100, true, black},
    };
    for (auto &c : cases)
        EXPECT_EQ(text_colour(screen, c.text, c.size, c.x, c.y, c.centred), c.colour) << c.text;
}

// Settings in effect from the next race on.

// One real frame of a race started as a mode choice starts it; Escape goes
// down while that frame waits, so the race ends at the next frame's head.
void one_race_frame(int mode)
{
    release_input();
    press_escape_on_wait = true;
    // Escape during the frame's wait ends the race with race_to_exit; the flag is cleared right
    // after so later frames run undisturbed.
    EXPECT_EQ(start_race(mode), race_to_exit);
    press_escape_on_wait = false;
    release_input();
}

// Puts the bow on the finish line with every checkpoint taken.
void at_finish(BOAT *b)
{
    // gx and gy, subtracted below, depend on the heading, so bow_offset runs before the scan.
    bow_offset(b->rot);
    for (int y = 0; y < alpha->h; y++)
        for (int x = 0; x < alpha->w; x++)
            if (getr_depth(bitmap_color_depth(alpha), getpixel(alpha, x, y)) == mask_finish) {
                // The mask pixel minus the bow offset puts the bow on that pixel.
                b->x = x - gx;
                b->y = y - gy;
                b->xv = b->yv = 0;
                // Zero speed keeps the next frame's move from carrying the bow off the line; the
                // checkpoints make the crossing count as a lap.
                b->cp_one = b->cp_two = b->cp_three = 1;
                return;
            }
    FAIL() << "no finish line in the mask";
}

// The lap count is taken when a race starts, so one frame of a started race applies 5 before
// frames are driven directly.
TEST_F(OptionsTest, APracticeRaceEndsAtTheChosenNumberOfLaps)
{
    nlaps = 5;
    one_race_frame(mode_practice);
    game_mode = mode_practice;
    for (int lap = 1; lap <= 5; lap++) {
        at_finish(&boat);
        // Laps 1 to 4 keep the race going; the fifth finish ends it.
        EXPECT_EQ(race_frame(), lap < 5 ? race_goes_on : race_to_menus) << "lap " << lap;
        EXPECT_EQ(boat.round, lap);
    }
}

// The hull's most common colour in each boat picture tells which boats a
// race frame drew.
int hull_colour(BITMAP *pic)
{
    // Magenta pixels are Allegro's transparent mask colour and are skipped.
    std::map<int, int> count;
    for (int y = 0; y < pic->h; y++)
        for (int x = 0; x < pic->w; x++)
            if (getpixel(pic, x, y) != makecol(255, 0, 255))
                count[getpixel(pic, x, y)]++;
    // Strict > keeps the first, lowest colour on a tie; -1 comes back for an all-magenta picture.
    int best = 0, colour = -1;
    for (auto &c : count)
        if (c.second > best)
            best = c.second, colour = c.first;
    return colour;
}

bool shows_colour(BITMAP *bmp, int colour)
{
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            if (getpixel(bmp, x, y) == colour)
                return true;
    return false;
}

TEST_F(OptionsTest, BoatColoursShowInTheRacePicture)
{
    int hull[3] = {hull_colour(boat_pics[0]), hull_colour(boat_pics[1]), hull_colour(boat_pics[2])};
    // The hulls must differ pairwise or shows_colour could not tell which boats were drawn.
    ASSERT_NE(hull[0], hull[1]);
    ASSERT_NE(hull[0], hull[2]);
    ASSERT_NE(hull[1], hull[2]);
    struct {
        int colb, cols;
    } cases[] = {{0, 1}, {2, 0}, {1, 2}, {2, 2}};
    for (auto &c : cases) {
        colb = c.colb;
        cols = c.cols;
        // Case 2, 2 puts both boats in one colour, so only that one may appear.
        one_race_frame(mode_multiplayer);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(shows_colour(screen, hull[k]), k == c.colb || k == c.cols)
                << "colour " << k << " with player " << c.colb << " and opponent " << c.cols;
    }
}

class VolumeTest : public OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        ASSERT_TRUE(install_fake_sound()) << allegro_error;
    }
    void TearDown() override
    {
        // The fake driver is removed before the base TearDown restores settings, the reverse of
        // SetUp.
        remove_fake_sound();
        OptionsTest::TearDown();
    }
};

TEST_F(VolumeTest, MusicAndEffectsPlayAtTheChosenVolume)
{
    for (int v : {0, 180, 255}) {
        vol = v;
        // -1 is no valid volume, so each check shows that a new sound was started at v.
        voice_volume = -1;
        pointer(707, 630, 1);   // "Exit" held: the outer loop plays the music and leaves
        outer_loop();
        EXPECT_EQ(voice_volume, v) << "music";

        voice_volume = -1;
        complete_lap(&boat);
        EXPECT_EQ(voice_volume, v) << "lap sound";

        voice_volume = -1;
        game_mode = mode_multiplayer;
        // Moving the opponent onto the player's position in multiplayer makes test_contact
        // register a contact and play its sound.
        super.x = boat.x;
        super.y = boat.y;
        test_contact();
        EXPECT_EQ(voice_volume, v) << "contact sound";
    }
}

} // namespace
