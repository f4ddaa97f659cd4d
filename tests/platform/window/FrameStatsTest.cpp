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
