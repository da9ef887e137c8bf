#include <gtest/gtest.h>
#include "fake_sound.h"
#include "headless.h"
#include "state.h"
#include "track.h"

namespace {

class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        load_headless_game();
        fresh_race(mode_practice);
        ASSERT_TRUE(install_fake_sound()) << allegro_error;
    }
    void TearDown() override
    {
        remove_fake_sound();
        fresh_race(mode_practice);
    }
    // One frame's contact test with the boats touching.
    void contact_frame()
    {
        super.x = boat.x + 10;
        super.y = boat.y;
        int before = voices_started;
        test_contact();
        EXPECT_EQ(voices_started, before + 1) << "the contact sound starts anew every frame";
    }
};

// A held contact wants more copies of the contact sound than there are
// voices; they must take each other's, not the music's or the chime's.
TEST_F(VoiceTest, MusicAndChimePlayOnThroughALongContact)
{
    play_sound(main_sample);
    for (int f = 0; f < 10; f++)
        contact_frame();
    complete_lap(&boat);
    EXPECT_EQ(voices_playing(dray), 1) << "the chime during a contact";
    for (int f = 0; f < 120; f++) {
        contact_frame();
        ASSERT_EQ(voices_playing(main_sample), 1) << "music lost in contact frame " << f;
        ASSERT_EQ(voices_playing(dray), 1) << "chime lost in contact frame " << f;
    }
    EXPECT_EQ(voices_playing(spring), fake_voices - 2);
}

// The music started again by the outer loop takes an effect's voice, never
// the earlier copy of itself.
TEST_F(VoiceTest, MusicRestartedDuringEffectsKeepsTheEarlierCopy)
{
    play_sound(main_sample);
    for (int f = 0; f < 10; f++)
        contact_frame();
    complete_lap(&boat);
    play_sound(main_sample);
    EXPECT_EQ(voices_playing(main_sample), 2);
    EXPECT_EQ(voices_playing(dray), 1);
}

} // namespace
