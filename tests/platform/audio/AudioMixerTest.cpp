/*
 * Checks how decibels become linear gain and how named parameters reach the master, sounds and
 * music groups. A parameter sets its group's volume in decibels, and the gain of the sounds and
 * music groups is their own factor times the master's. The tests use a bare mixer with no device
 * or world, so results are read straight from it and its groups.
 */
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace fl {
namespace {

// A gain is 10^(dB/20), so -20 dB gives 10^-1 = 0.1. At -80 dB and below, and for NaN, it is 0,
// although -79.9 dB still gives about 0.0001.
TEST(AudioMixer, DecibelsToGain) {
    struct Case {
        float dB;
        float gain;
    } cases[] = {
        {0, 1},
        {-20, 0.1f},
        {-6, 0.50119f},
        {-40, 0.01f},
        {+6, 1.99526f},
        {-79.9f, 1.0116e-4f},
        {-80, 0},
        {-100, 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::nanf(""), 0},
        {+20, 10},
        {+40, 10}, // louder than the top is the top
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AudioMixer::dbToGain(c.dB), c.gain, c.gain * 1e-4f + 1e-9f) << c.dB << " dB";
}

TEST(AudioMixer, ExposedParametersSetTheirGroup) {
    AudioMixer m;
    struct Case {
        const char* parameter;
        AudioMixerGroup& group;
    } cases[] = {{"MasterVol", m.master()}, {"SoundVol", m.sounds()}, {"MusicVol", m.music()}};
    for (const Case& c : cases) {
        // The odd start value shows that getFloat really wrote the 0.
        float v = 123;
        ASSERT_TRUE(m.getFloat(c.parameter, v)) << c.parameter;
        EXPECT_EQ(v, 0) << c.parameter << " starts at 0 dB";
        ASSERT_TRUE(m.setFloat(c.parameter, -35));
        EXPECT_EQ(c.group.volume(), -35);
        ASSERT_TRUE(m.getFloat(c.parameter, v));
        EXPECT_EQ(v, -35);
    }
    EXPECT_EQ(m.findGroup("sounds"), &m.sounds());
    EXPECT_EQ(m.findGroup("music"), &m.music());
    EXPECT_EQ(m.findGroup("master"), &m.master());
    // Group lookup is case-sensitive and answers an unknown name with null.
    EXPECT_EQ(m.findGroup("Sounds"), nullptr);
    EXPECT_EQ(&m.sounds().audioMixer(), &m);
}

TEST(AudioMixer, UnknownParameterOrNaNChangesNothing) {
    Log::setQuiet(true);
    Log::clear();
    AudioMixer m;
    float v = 7;
    EXPECT_FALSE(m.getFloat("soundvol", v));
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(m.setFloat("EffectsVol", -10));
    EXPECT_TRUE(Log::contains("error: audio mixer: no exposed parameter \"EffectsVol\""));
    EXPECT_TRUE(m.setFloat("SoundVol", -10));
    // A NaN is refused before it reaches the group, which keeps its -10.
    EXPECT_FALSE(m.setFloat("SoundVol", std::nanf("")));
    EXPECT_EQ(m.sounds().volume(), -10);
}

TEST(AudioMixer, GroupGainMultipliesDownTheTree) {
    AudioMixer m;
    m.setFloat("MasterVol", -6);
    m.setFloat("SoundVol", -14);
    EXPECT_NEAR(m.sounds().gain(), 0.1f, 1e-6f); // -6 dB and -14 dB make -20 dB
    EXPECT_NEAR(m.music().gain(), 0.50119f, 1e-5f);
    EXPECT_NEAR(m.master().gain(), 0.50119f, 1e-5f);
    // The floor on the master silences both groups exactly, since any finite factor times 0 is 0.
    m.setFloat("MasterVol", -80);
    EXPECT_EQ(m.music().gain(), 0);
    EXPECT_EQ(m.sounds().gain(), 0);
}

} // namespace
} // namespace fl
