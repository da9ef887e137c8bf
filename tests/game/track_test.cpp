/*
 * Checks the track logic: where bow_offset finds the bow marker, how probe reads the mask under a
 * boat's bow to bounce it, set checkpoint flags and count and time laps, and what test_contact
 * does in each race mode. TrackTest replaces the global mask alpha with a 400 by 400 white bitmap
 * and puts the real one back in TearDown. Both boats start at (100, 100) with heading 0; adding
 * the heading-0 bow offset (97, 50) gives the mask pixel (197, 150), where probe_on paints one
 * code. Lap tests move the race clock with advance_clock between probes.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "cpu.h"
#include "headless.h"
#include "state.h"
#include "track.h"

namespace {

// Heading 360 gives the pixel of 0, and -410 gives the pixel of -50, so whole turns of the heading
// change nothing.
TEST(BowOffset, LastMarkerPixelOfTheTurnedTemplate)
{
    load_headless_game();
    struct {
        float heading;
        int x, y;
    } cases[] = {
        {0, 97, 50}, {90, 50, 97}, {180, 4, 50}, {-90, 50, 4}, {-50, 81, 14}, {360, 97, 50}, {-410, 81, 14},
    };
    for (auto &c : cases) {
        bow_offset(c.heading);
        EXPECT_EQ(gx, c.x) << "heading " << c.heading;
        EXPECT_EQ(gy, c.y) << "heading " << c.heading;
    }
}

// The scan from the far end finds what the whole column-by-column scan,
// where the last match wins, finds: at headings a quarter degree apart.
TEST(BowOffset, SameMarkerPixelAsTheWholeScan)
{
    load_headless_game();
    // Steps of 0.25 are exact in float, so the loop covers 2881 headings and ends exactly on 360.
    for (float heading = -360; heading <= 360; heading += 0.25f) {
        bow_offset(heading);
        int want_x = -1, want_y = -1;
        // With x outer, y inner and the last match kept, the expected pixel has the largest x, and
        // the largest y among pixels with that x.
        for (int x = 0; x < bc->w; x++)
            for (int y = 0; y < bc->h; y++)
                if (getr(getpixel(bc, x, y)) == 254)
                    want_x = x, want_y = y;
        ASSERT_EQ(gx, want_x) << "heading " << heading;
        ASSERT_EQ(gy, want_y) << "heading " << heading;
    }
}

// The probes read a small scratch mask of open water with single code
// pixels painted where a test wants them.
class TrackTest : public ::testing::Test {
protected:
    // The game's own mask, kept so TearDown can restore the global that later tests read.
    BITMAP *real_alpha;
    void SetUp() override
    {
        load_headless_game();
        real_alpha = alpha;
        alpha = create_bitmap_ex(32, 400, 400);
        // All white, so red 255, which the codes test shows reads as open water.
        clear_to_color(alpha, makecol32(255, 255, 255));
        start_boats();
    }
    // A fresh race with both boats where their bows read (197, 150).
    void start_boats()
    {
        fresh_race(mode_practice);
        // Both boats stand on one spot, so either can be probed on the same painted pixel.
        for (BOAT *b : {&boat, &super}) {
            b->x = 100;
            b->y = 100;
            b->rot = 0;
        }
    }
    void TearDown() override
    {
        destroy_bitmap(alpha);
        alpha = real_alpha;
        release_input();
    }
    // Green and blue carry no meaning; only the red code counts.
    void paint(int x, int y, int red) { putpixel(alpha, x, y, makecol32(red, 77, 33)); }
    // Paints under the heading-0 bow and probes once; later plain probe calls read that same pixel
    // again.
    void probe_on(BOAT *b, int red)
    {
        paint(197, 150, red);
        probe(b);
    }
    void set_flags(BOAT *b, int one, int two, int three)
    {
        b->cp_one = one;
        b->cp_two = two;
        b->cp_three = three;
    }
};

TEST_F(TrackTest, TheProbeReadsTheMaskUnderTheBowOnly)
{
    // At heading 0 a boat at (100, 100) reads the mask at (197, 150).
    paint(196, 150, mask_land);
    // The pixels one column left of and one row above the bow are land, but the bow pixel itself
    // is water, so the velocity stays at 4.
    paint(197, 149, mask_land);
    boat.xv = boat.yv = 4;
    probe(&boat);
    EXPECT_EQ(boat.xv, 4);
    paint(197, 150, mask_land);
    probe(&boat);
    // Land multiplies each velocity component by -0.75: 4 becomes -3.
    EXPECT_EQ(boat.xv, -3);
    // The sum is formed in floating point, then truncated toward zero.
    boat.x = 99.6f;
    boat.y = 99.6f;
    boat.xv = boat.yv = 4;
    // 97 + 99.6 = 196.6 and 50 + 99.6 = 149.6 truncate to (196, 149).
    paint(196, 149, mask_land);
    probe(&boat);
    EXPECT_EQ(boat.xv, -3) << "97 + 99.6 reads column 196";
}

TEST_F(TrackTest, LandBouncesEveryFrameTheBowStaysOnIt)
{
    boat.xv = 8;
    boat.yv = -2;
    probe_on(&boat, mask_land);
    // 8 × -0.75 = -6 and -2 × -0.75 = 1.5; the next probe on the same land bounces again, to 4.5
    // and -1.125.
    EXPECT_EQ(boat.xv, -6);
    EXPECT_EQ(boat.yv, 1.5f);
    probe(&boat);
    EXPECT_EQ(boat.xv, 4.5f);
    EXPECT_EQ(boat.yv, -1.125f);
}

TEST_F(TrackTest, OffTheMaskIsOpenWater)
{
    // The bow column becomes -403, then 5097, both outside the mask's 0 to 399, and neither
    // reading changes anything.
    boat.x = -500;
    boat.xv = boat.yv = 4;
    probe(&boat);
    boat.x = 5000;
    probe(&boat);
    EXPECT_EQ(boat.xv, 4);
    EXPECT_EQ(boat.cp_one + boat.cp_two + boat.cp_three + boat.round, 0);
}

TEST_F(TrackTest, CodesSetTheirFlagsAndOtherRedsAreWater)
{
    // Only reds 64, 128 and 32 set a flag; their neighbours 63 and 65, and the other reds, leave
    // the flags, velocity and laps as they were.
    struct {
        int red;
        int one, two, three;
    } cases[] = {
        {64, 1, 0, 0}, {128, 0, 1, 0}, {32, 0, 0, 1}, {192, 0, 0, 0},
        {1, 0, 0, 0},  {63, 0, 0, 0},  {65, 0, 0, 0}, {255, 0, 0, 0},
    };
    for (auto &c : cases) {
        // A fresh race for each case, so flags from the previous case do not carry over.
        start_boats();
        boat.xv = boat.yv = 4;
        probe_on(&boat, c.red);
        EXPECT_EQ(boat.cp_one, c.one) << "red " << c.red;
        EXPECT_EQ(boat.cp_two, c.two) << "red " << c.red;
        EXPECT_EQ(boat.cp_three, c.three) << "red " << c.red;
        EXPECT_EQ(boat.xv, 4) << "red " << c.red;
        EXPECT_EQ(boat.round, 0) << "red " << c.red;
    }
}

TEST_F(TrackTest, TheFinishLineNeedsAllThreeFlags)
{
    // Every combination short of all three flags, including none set.
    int partial[][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
    for (auto &f : partial) {
        set_flags(&boat, f[0], f[1], f[2]);
        probe_on(&boat, mask_finish);
        EXPECT_EQ(boat.round, 0);
        EXPECT_EQ(boat.cp_one, f[0]) << "the flags stay as they were";
        EXPECT_EQ(boat.cp_two, f[1]);
        EXPECT_EQ(boat.cp_three, f[2]);
    }
}

TEST_F(TrackTest, CheckpointsInAnyOrderAndOneLapWhileStayingOnTheFinish)
{
    // cp_one appears twice and the order is three, one, two, showing that neither repeats nor
    // order matter.
    for (int red : {mask_cp_three, mask_cp_one, mask_cp_one, mask_cp_two})
        probe_on(&boat, red);
    probe_on(&boat, mask_finish);
    EXPECT_EQ(boat.round, 1);
    EXPECT_EQ(boat.cp_one + boat.cp_two + boat.cp_three, 0) << "cleared at once";
    // The flags were cleared on the lap, so a bow still on the finish pixel counts no further
    // laps.
    for (int i = 0; i < 5; i++)
        probe(&boat);
    EXPECT_EQ(boat.round, 1);
}

TEST_F(TrackTest, LapTimesFromTheRaceClock)
{
    // A lap that began at 0:50 and ends at 1:20 took 0:30: a minute is
    // borrowed.  The first lap replaces the best of 99:99.
    advance_clock(50);
    // All three flags are set by hand, so the finish counts without driving over the checkpoints.
    set_flags(&boat, 1, 1, 1);
    probe_on(&boat, mask_finish);
    EXPECT_EQ(boat.last_lap_min, 0);
    EXPECT_EQ(boat.last_lap_sec, 50);
    EXPECT_EQ(boat.best_lap_min, 0);
    EXPECT_EQ(boat.best_lap_sec, 50);
    // The clock is now 1:20, so the lap is 80 - 50 = 30 seconds.
    advance_clock(30);
    set_flags(&boat, 1, 1, 1);
    probe(&boat);
    EXPECT_EQ(boat.last_lap_min, 0);
    EXPECT_EQ(boat.last_lap_sec, 30);
    EXPECT_EQ(boat.best_lap_sec, 30);
    // A slower lap keeps the best.
    advance_clock(65);
    // 65 seconds after 1:20 the clock reads 2:25; the lap of 1:05 is slower than the best 0:30.
    set_flags(&boat, 1, 1, 1);
    probe(&boat);
    EXPECT_EQ(boat.last_lap_min, 1);
    EXPECT_EQ(boat.last_lap_sec, 5);
    EXPECT_EQ(boat.best_lap_min, 0);
    EXPECT_EQ(boat.best_lap_sec, 30);
    EXPECT_EQ(boat.round, 3);
}

TEST_F(TrackTest, ALapAsLongAsTheBestKeepsTheBest)
{
    // 99:99 stands for 6039 seconds; a lap of 100:39 is as long.
    advance_clock(6039);
    set_flags(&boat, 1, 1, 1);
    probe_on(&boat, mask_finish);
    EXPECT_EQ(boat.last_lap_min, 100);
    EXPECT_EQ(boat.last_lap_sec, 39);
    EXPECT_EQ(boat.best_lap_min, 99);
    EXPECT_EQ(boat.best_lap_sec, 99);
    // 6038 seconds (100:38) is shorter than 6039, so the best is compared in total seconds even
    // when its minutes go past 99.
    advance_clock(6038);
    set_flags(&boat, 1, 1, 1);
    probe(&boat);
    EXPECT_EQ(boat.best_lap_min, 100);
    EXPECT_EQ(boat.best_lap_sec, 38);
}

TEST_F(TrackTest, EachBoatTimesItsOwnLaps)
{
    advance_clock(30);
    set_flags(&boat, 1, 1, 1);
    probe_on(&boat, mask_finish);
    advance_clock(15);
    set_flags(&super, 1, 1, 1);
    probe(&super);
    // Player 2's first lap runs from 0:00 to 0:45 while player 1's lap counts are kept separately.
    EXPECT_EQ(super.last_lap_sec, 45) << "player 2's lap began at 0:0";
    EXPECT_EQ(super.round, 1);
    advance_clock(15);
    set_flags(&boat, 1, 1, 1);
    probe(&boat);
    EXPECT_EQ(boat.last_lap_sec, 30) << "player 1's second lap began at 0:30";
    EXPECT_EQ(boat.round, 2);
}

// Contact: the boats' top-left corners are compared.
class ContactTest : public TrackTest {
protected:
    // Puts boat at super's corner plus (dx, dy); super stays at (500, 600).
    void place(float dx, float dy)
    {
        boat.x = 500 + dx;
        boat.y = 600 + dy;
        super.x = 500;
        super.y = 600;
    }
    void set_motion(BOAT *b, float rot, float xv, float yv)
    {
        b->rot = rot;
        b->xv = xv;
        b->yv = yv;
    }
};

// Each square is truncated separately before summing: 90.004² = 8100.72 truncates to 8100 and
// counts, while 63.7² = 4057.69 gives 4057 + 4057 = 8114, which is past 8100.
TEST_F(ContactTest, WithinNinetyPixelsByTruncatedSquares)
{
    struct {
        float dx, dy;
        bool contact;
    } cases[] = {
        {90, 0, true},
        {0, -90, true},
        {-91, 0, false},
        {90.004f, 0, true},   // 8100.7 truncates to 8100
        {sqrtf(4050.6f), sqrtf(4050.6f), true},   // 4050 + 4050; the sum untruncated is 8101.2
        {63.7f, 63.7f, false},
        {3000, 3000, false},
        {50000, 0, false},   // a square beyond any int
        {-1e6f, -1e6f, false},
    };
    // Multiplayer is used because a contact there swaps the headings, so boat.rot turning into 20
    // shows that contact was detected.
    game_mode = mode_multiplayer;
    for (auto &c : cases) {
        place(c.dx, c.dy);
        set_motion(&boat, 10, 1, 2);
        set_motion(&super, 20, 3, 4);
        test_contact();
        EXPECT_EQ(boat.rot, c.contact ? 20 : 10) << c.dx << ", " << c.dy;
    }
}

TEST_F(ContactTest, MultiplayerSwapsTheMotionEveryFrameOfContact)
{
    game_mode = mode_multiplayer;
    place(30, 40);
    set_motion(&boat, -50, 7, 6.5f);
    set_motion(&super, 120, -2, -3);
    test_contact();
    EXPECT_EQ(boat.rot, 120);
    EXPECT_EQ(boat.xv, -2);
    EXPECT_EQ(boat.yv, -3);
    EXPECT_EQ(super.rot, -50);
    EXPECT_EQ(super.xv, 7);
    EXPECT_EQ(super.yv, 6.5f);
    // A second contact frame swaps the motion again, so held contact alternates between the two
    // motions.
    test_contact();
    EXPECT_EQ(boat.rot, -50) << "and back in the next frame";
    EXPECT_EQ(super.rot, 120);
    EXPECT_EQ(boat.x, 530) << "positions are not touched";
}

TEST_F(ContactTest, CarrierTurnsThePlayerToThePathAndKnocksTheCpuBack)
{
    game_mode = mode_carrier;
    // Several path positions, so the heading taken from getAI_rot differs from case to case.
    for (int pos : {0, 60, 200, 447}) {
        AI_pos = pos;
        float h = getAI_rot(pos);
        place(10, 10);
        set_motion(&boat, 33, 9, 9);
        set_motion(&super, 0, 0, 0);
        test_contact();
        EXPECT_EQ(boat.rot, h);
        // The player moves at speed 5 along the path heading h, converted from degrees to radians.
        EXPECT_EQ(boat.xv, (float)(5 * cos(h / 360.0 * 2 * 3.1415926535))) << pos;
        EXPECT_EQ(boat.yv, (float)(5 * sin(h / 360.0 * 2 * 3.1415926535))) << pos;
        // The CPU's pi is 3.14.
        EXPECT_EQ(super.xv, (float)cos(h / 360.0 * 2 * 3.14)) << pos;
        EXPECT_EQ(super.yv, (float)sin(h / 360.0 * 2 * 3.14)) << pos;
        EXPECT_NE(super.yv, (float)sin(h / 360.0 * 2 * 3.1415926535)) << pos;
        // The CPU's velocity is reset, but its heading and path position stay as they were.
        EXPECT_EQ(super.rot, 0) << "the CPU's heading comes from its placement";
        EXPECT_EQ(AI_pos, pos);
    }
}

TEST_F(ContactTest, PracticeOnlyPlaysTheSound)
{
    game_mode = mode_practice;
    place(0, 0);
    set_motion(&boat, 10, 1, 2);
    set_motion(&super, 20, 3, 4);
    // In practice the headings and velocities stay as they were.
    test_contact();
    EXPECT_EQ(boat.rot, 10);
    EXPECT_EQ(boat.xv, 1);
    EXPECT_EQ(super.rot, 20);
    EXPECT_EQ(super.yv, 4);
}

} // namespace
