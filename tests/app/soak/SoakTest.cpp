// A randomized session of random clicks on active controls, back keys, closed adverts and the
// autopilot, with a fixed seed: nothing but refused clicks may show up as an error, and the
// sanitizer builds must report nothing.
#include "app/Soak.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace fl {
namespace {

TEST(Soak, ARandomSessionLogsNoErrorButRefusedClicks) {
    test::TempDir tmp("soak");
    SoakOptions o;
    o.dataDir = tmp / "data";
    o.assetsDir = FL_TEST_ASSETS;
    o.seed = 20261224;
    const char* seconds = std::getenv("FL_SOAK_SECONDS");
    o.wallSeconds = seconds ? std::atof(seconds) : 30;
    o.logFile = tmp / "soak.log";
    const SoakReport r = runSoak(o);
    std::string errors;
    for (const auto& e : r.unexpected) errors += e + "\n";
    EXPECT_TRUE(r.unexpected.empty()) << errors;
    // It went somewhere: every screen, and clicks that worked.
    for (const char* scene : {"Splash", "Vehicle Selection", "Level Selection", "Game Play"}) {
        bool seen = false;
        for (const auto& s : r.scenes)
            seen |= s.find(std::string("\"") + scene + "\"") != std::string::npos;
        EXPECT_TRUE(seen) << scene;
    }
    EXPECT_GT(r.clicks - r.refused, 20);
    std::cout << "soak: " << r.starts << " starts, " << r.gameSeconds << " s of game time, "
              << r.scenes.size() << " scene switches, " << r.clicks << " clicks (" << r.refused
              << " refused), " << r.drives << " drive switches\n";
}

} // namespace
} // namespace fl
