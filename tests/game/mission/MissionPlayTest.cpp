#include "tests/support/MissionRun.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(Measure, AllDrives) {
    if (!std::getenv("FL_MEASURE")) GTEST_SKIP();
    Log::setQuiet(true);
    test::TempDir tmp("measure");
    const int v0 = std::atoi(std::getenv("FL_MEASURE"));
    for (int v = v0; v <= (v0 ? v0 : 10); ++v)
        for (int l = 1; l <= 20; ++l) {
            if (std::getenv("FL_LEVEL") && l != std::atoi(std::getenv("FL_LEVEL"))) continue;
            auto r = test::runMission(tmp, l, v == 0 ? 1 : v, "at 0.5 drive on\n", 450);
            std::printf(
                "level %2d vehicle %2d: %s over at %6.1f s of %5.0f, %s time %d stars %d %s\n", l,
                v, r.over ? "" : "NOT", r.seconds, r.levelTime, r.gameOver.c_str(), r.time, r.stars,
                r.firstError.c_str());
        }
}

} // namespace
} // namespace fl
