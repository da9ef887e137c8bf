// The drawing shortcuts show exactly what the straightforward way of
// drawing shows: the split views composed from two windows instead of a
// whole world picture, rotation reading and writing 32-bit pixels
// directly instead of through Allegro's checked calls, and whole frames of
// every screen with the text layer storing its pixels itself or going
// through Allegro's pixel calls.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <gtest/gtest.h>
#include <vector>
#include "headless.h"
#include "menu.h"
#include "race.h"
#include "rotate.h"
#include "state.h"
#include "view.h"

namespace {

class FrameEquivalenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        load_headless_game();
        fresh_race(mode_multiplayer);
    }
};

// The split views the plain way: the whole island and both boats composed
// into one world picture, both windows cut from it, then the divider.
void straightforward_split_views(BITMAP *world, BITMAP *out, int divider_red)
{
    blit(ostrov, world, 0, 0, 0, 0, 2100, 1900);
    draw_boat(&boat, world, (int)boat.x, (int)boat.y, boat.rot + 90);
    draw_boat(&super, world, (int)super.x, (int)super.y, super.rot + 90);
    blit(world, out, camleft1, camup1, 0, 0, 512, 768);
    blit(world, out, camleft2, camup2, 512, 0, 512, 768);
    vline(out, 512, 0, 768, makecol(divider_red, 0, 0));
}

TEST_F(FrameEquivalenceTest, SplitViewsMatchTheWholeWorldComposition)
{
    struct {
        float x1, y1, rot1, x2, y2, rot2;
    } cases[] = {
        {1086, 1186, -50, 1005, 987, -75},      // the starts: each sees the other
        {1000.5f, 1000.5f, 10, 1040.7f, 1020.2f, 200},   // overlapping, player 2 on top
        {-40.5f, -30.25f, 33, 2060.5f, 1870.5f, -123},   // half off the world's corners
        {10.5f, 700, 90, 20.5f, 710, 91},       // clamped camera, a fraction left of it
        {1500, 900, 0, 1500 + 256, 900, 180},   // one boat across the other view's edge
        {-5000, 9000, 45, 3000, -7000, 300},    // far outside the world
    };
    BITMAP *world = create_bitmap(2100, 1900);
    BITMAP *want = create_bitmap(1024, 768);
    for (auto &c : cases) {
        boat.x = c.x1, boat.y = c.y1, boat.rot = c.rot1;
        super.x = c.x2, super.y = c.y2, super.rot = c.rot2;
        srand(7);
        draw_split_views();
        srand(7);
        straightforward_split_views(world, want, rand() % 255);
        EXPECT_TRUE(same_picture(want, mb)) << "boats at " << c.x1 << "," << c.y1 << " and " << c.x2 << ","
                                            << c.y2;
    }
    destroy_bitmap(world);
    destroy_bitmap(want);
}

// The same turn through the direct 32-bit path and through Allegro's
// checked pixel calls (a 24-bit destination takes the checked path).
TEST_F(FrameEquivalenceTest, DirectRotationMatchesCheckedPixelCalls)
{
    BITMAP *src = create_bitmap_ex(32, 100, 100);
    for (int x = 0; x < 100; x++)
        for (int y = 0; y < 100; y++)
            putpixel(src, x, y, makecol32(x, y, (x * 7 + y) & 255));
    BITMAP *direct = create_bitmap_ex(32, 100, 100);
    BITMAP *checked = create_bitmap_ex(24, 100, 100);
    for (float angle = -720; angle <= 720; angle += 7.3f) {
        rotate(src, direct, angle);
        rotate(src, checked, angle);
        for (int x = 0; x < 100; x++)
            for (int y = 0; y < 100; y++) {
                int d = getpixel(direct, x, y), c = getpixel(checked, x, y);
                ASSERT_TRUE(getr32(d) == getr24(c) && getg32(d) == getg24(c) && getb32(d) == getb24(c))
                    << "angle " << angle << " at " << x << "," << y;
            }
    }
    destroy_bitmap(src);
    destroy_bitmap(direct);
    destroy_bitmap(checked);
}

// The direct turn forms rot()'s products once per column and row: the
// source pixel it takes must be the one rot() gives, for sources square,
// odd-sized and oblong, a larger destination, and angles at and next to
// the multiples of 90 degrees, where float rounding decides the pixel.
TEST_F(FrameEquivalenceTest, DirectRotationTakesTheSourcePixelRotGives)
{
    const struct {
        int w, h, dest_w, dest_h;
    } sizes[] = {{100, 100, 100, 100}, {99, 99, 99, 99}, {100, 60, 100, 60}, {37, 81, 120, 110}};
    std::vector<float> angles = {0, 90, 180, 270, 360, -90, -180, 450, 720, 45, -45, 89.999f, 90.001f, 179.99f};
    srand(11);
    for (int i = 0; i < 300; i++)
        angles.push_back((rand() % 2000000) / 1000.0f - 1000);
    for (auto &sz : sizes) {
        BITMAP *src = create_bitmap_ex(32, sz.w, sz.h);
        for (int x = 0; x < sz.w; x++)
            for (int y = 0; y < sz.h; y++)
                putpixel(src, x, y, makecol32(x, y, (x * 7 + y) & 255));
        BITMAP *dest = create_bitmap_ex(32, sz.dest_w, sz.dest_h);
        int magenta = makecol32(255, 0, 255);
        for (float angle : angles) {
            rotate(src, dest, angle);
            float sine = sin(-angle * 0.01745329252), cosine = cos(-angle * 0.01745329252);
            for (int x = 0; x < sz.dest_w; x++)
                for (int y = 0; y < sz.dest_h; y++) {
                    int want = magenta;
                    float sx, sy;
                    rot(x, y, sz.w / 2, sz.h / 2, cosine, sine, &sx, &sy);
                    if (x < sz.w && y < sz.h && !(sx < 0 || sy < 0 || sx > sz.w - 1 || sy > sz.h - 1))
                        want = getpixel(src, (int)sx, (int)sy);
                    ASSERT_EQ(getpixel(dest, x, y), want)
                        << sz.w << "x" << sz.h << " at " << angle << " degrees, pixel " << x << "," << y;
                }
        }
        destroy_bitmap(src);
        destroy_bitmap(dest);
    }
}

// What a frame left in the back buffer and on the screen.
struct frame_print {
    size_t back, shown;
    bool operator==(const frame_print &o) const { return back == o.back && shown == o.shown; }
};

size_t picture_hash(BITMAP *b)
{
    size_t h = 0;
    for (int y = 0; y < b->h; y++)
        h = h * 1000003 ^ std::hash<std::string_view>()(std::string_view((const char *)b->line[y], b->w * 4));
    return h;
}

// Marked as system bitmaps, the back buffer and the screen are no memory
// bitmaps to the text layer, which then draws on them through Allegro's
// pixel calls; Allegro's own drawing on them stays as it is.
void mark_plain(bool on)
{
    for (BITMAP *b : {mb, screen})
        b->id = on ? b->id | BMP_ID_SYSTEM : b->id & ~BMP_ID_SYSTEM;
}

// The prints of n steps run from the same start twice, the second time
// with the text layer on the plain calls.
void compare_runs(const char *what, int n, const std::function<void()> &start, const std::function<void(int)> &step)
{
    std::vector<frame_print> direct, plain;
    for (bool on : {false, true}) {
        std::vector<frame_print> &prints = on ? plain : direct;
        mark_plain(on);
        srand(7);
        start();
        for (int i = 0; i < n; i++) {
            step(i);
            prints.push_back({picture_hash(mb), picture_hash(screen)});
        }
        mark_plain(false);
    }
    for (int i = 0; i < n; i++)
        ASSERT_TRUE(direct[i] == plain[i]) << what << ", frame " << i;
}

// Race frames with the throttle open and the steer changing: the clock
// ticks every 20 frames, lap lines take values of two digits, and the race
// ends (total time, or a winner screen that stays) near the last frames.
TEST_F(FrameEquivalenceTest, RaceFramesOfEveryModeMatchThePlainTextCalls)
{
    const int n = 260;
    for (int mode : {mode_practice, mode_carrier, mode_multiplayer}) {
        auto start = [mode] {
            fresh_race(mode);
            key[KEY_UP] = key[KEY_W] = 1;
        };
        auto step = [mode](int i) {
            key[KEY_LEFT] = key[KEY_A] = i % 60 < 20;
            key[KEY_RIGHT] = key[KEY_D] = i % 60 > 40;
            if (i % 20 == 0)
                mooove_time();
            if (i == 100) {
                boat.round = super.round = 2;
                boat.last_lap_min = 1, boat.last_lap_sec = 47, boat.best_lap_min = 0, boat.best_lap_sec = 59;
                super.last_lap_min = 12, super.last_lap_sec = 8, super.best_lap_min = 10, super.best_lap_sec = 33;
            }
            if (i == n - 30)
                (mode == mode_carrier ? super : boat).round = winning_laps;
            race_frame();
        };
        compare_runs(mode == mode_practice ? "Practice" : mode == mode_carrier ? "Carrier" : "Multiplayer", n, start,
                     step);
        release_input();
    }
}

// Every menu screen with the pointer resting on each item in turn and on
// each tick box with the button down, so texts turn white and the options'
// marks move.
TEST_F(FrameEquivalenceTest, MenuPassesOfEveryScreenMatchThePlainTextCalls)
{
    const struct {
        int x, y, b;
    } pointers[] = {
        {0, 0, 0},     {211, 620, 0}, {707, 620, 0}, {357, 620, 0}, {586, 620, 0}, {200, 360, 0},
        {200, 400, 0}, {200, 450, 0}, {850, 70, 1},  {810, 130, 1}, {810, 230, 1}, {810, 400, 1},
        {810, 460, 1}, {810, 580, 1}, {890, 70, 1},  {810, 520, 1},
    };
    int saved[] = {nlaps, colb, cols, res, depth, vol};
    const int n = sizeof pointers / sizeof pointers[0];
    const char *names[] = {"main menu", "mode menu", "credits", "options"};
    for (menu_screen s : {main_menu, mode_menu, options_screen, credits_screen}) {
        auto start = [] {
            nlaps = 3, colb = 0, cols = 1, res = 0, depth = 16, vol = 255;
        };
        auto step = [s, &pointers](int i) {
            mouse_x = pointers[i].x, mouse_y = pointers[i].y, mouse_b = pointers[i].b;
            // A press on a bar item leaves the screen: only the options'
            // boxes are pressed, and only there.
            if (s != options_screen)
                mouse_b = 0;
            menu_pass(s);
        };
        compare_runs(names[s], n, start, step);
    }
    nlaps = saved[0], colb = saved[1], cols = saved[2], res = saved[3], depth = saved[4], vol = saved[5];
    release_input();
}

} // namespace
