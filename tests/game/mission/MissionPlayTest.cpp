#include "tests/support/MissionRun.h"
#include "platform/traffic/TrafficSpawner.h"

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
namespace fl {
TEST(Measure, Traffic) {
    if (!std::getenv("FL_MEASURE")) GTEST_SKIP();
    test::TempDir tmp("measure");
    test::runMission(tmp, 1, 1, "at 0.5 drive on\n", 60, [](Game& g) {
        static int n = 0;
        if (++n % 300 == 0) {
            auto* t = g.world().findComponent<TrafficSpawner>();
            std::printf("t=%.1f cars=%zu spawner at %.0f %.0f %.0f parent=%s\n", g.world().time().time,
                        t ? t->cars().size() : 0, t ? t->object().position().x : 0,
                        t ? t->object().position().y : 0, t ? t->object().position().z : 0,
                        t && t->object().parent() ? t->object().parent()->name().c_str() : "-");
        }
    });
}
} // namespace fl
