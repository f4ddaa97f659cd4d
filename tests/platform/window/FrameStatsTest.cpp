/*
 * Feeds FrameStats known frame times and checks its percentiles, maxima and summary text,
 * including the zeros it gives before a frame has been added.
 */
#include "platform/window/FrameStats.h"

#include <gtest/gtest.h>

using namespace fl;

TEST(FrameStats, PercentilesByNearestRank) {
    FrameStats s;
    EXPECT_EQ(s.percentileMs(50), 0);
    for (int i = 1; i <= 100; ++i) s.add(i / 1000.0, i % 7, i * 10);
    EXPECT_NEAR(s.percentileMs(50), 50, 1e-3);
    EXPECT_NEAR(s.percentileMs(99), 99, 1e-3);
    EXPECT_NEAR(s.percentileMs(100), 100, 1e-3);
    EXPECT_NEAR(s.percentileMs(0), 1, 1e-3);
    EXPECT_EQ(s.maxDrawCalls(), 6);
    EXPECT_EQ(s.maxTriangles(), 1000);
    EXPECT_NE(s.summary().find("100 frames"), std::string::npos);
}

// The summary prints the same nearest ranks as percentileMs, whatever order the frames came in.
TEST(FrameStats, SummaryPercentilesOfShuffledFrames) {
    FrameStats s;
    // 37 shares no factor with 200, so the products reach each remainder once: the times are 1 to
    // 200 ms in mixed order, and p90 is the 180th, 180 ms.
    for (int i = 0; i < 200; ++i) s.add(((i * 37) % 200 + 1) / 1000.0, 1, 1);
    const std::string text = s.summary();
    EXPECT_NE(text.find("p50 100.00 p90 180.00 p99 198.00 max 200.00"), std::string::npos) << text;
    EXPECT_EQ(s.percentileMs(90), 180);
    EXPECT_NE(FrameStats().summary().find("p50 0.00 p90 0.00 p99 0.00 max 0.00"),
              std::string::npos);
}
