/*
 * Checks that render settings accept valid quality levels, refuse others with a logged error, and
 * advance their revision just for real changes.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(RenderSettings, QualityLevelsAreZeroToTwoAndOthersChangeNothing) {
    Log::setQuiet(true);
    Log::clear();
    RenderSettings r;
    EXPECT_EQ(r.qualityLevel(), 2);
    EXPECT_EQ(r.shadows(), ShadowQuality::HardAndSoft);
    struct Case {
        int ask;
        bool taken;
        // The cases share one object, so order matters: 3 and -1 are refused while the level is 1,
        // which is why 1 stays.
        int level;
    } cases[] = {{0, true, 0}, {1, true, 1}, {3, false, 1}, {-1, false, 1}, {2, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ask);
        EXPECT_EQ(r.setQualityLevel(c.ask), c.taken);
        EXPECT_EQ(r.qualityLevel(), c.level);
    }
    EXPECT_TRUE(
        Log::contains("error: render: no quality level 3 (levels are 0 to 2); staying at 1"));
    EXPECT_STREQ(RenderSettings::qualityName(0), "Low");
    EXPECT_STREQ(RenderSettings::qualityName(3), "?");
}

TEST(RenderSettings, RevisionMovesOnlyWhenASettingChanges) {
    RenderSettings r;
    const uint64_t start = r.revision();
    r.setQualityLevel(2);
    r.setShadows(ShadowQuality::HardAndSoft);
    r.setQualityLevel(7);
    EXPECT_EQ(r.revision(), start);
    r.setShadows(ShadowQuality::Off);
    EXPECT_EQ(r.shadows(), ShadowQuality::Off);
    r.setQualityLevel(0);
    // Two real changes add two; the repeated values and the refused level 7 before them added
    // nothing.
    EXPECT_EQ(r.revision(), start + 2);
}

} // namespace
} // namespace fl
