#include "platform/render/QualityGovernor.h"

#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace fl {
namespace {

std::string logText() {
    std::string all;
    for (const auto& l : Log::lines()) all += l + "\n";
    return all;
}

// A machine that draws a frame of each quality level in a fixed time (ms), and runs the governor
// on it for some seconds of frames.
struct FakeMachine {
    std::array<double, 3> ms;
    std::function<double(int level, double t)> extra = [](int, double) { return 0.0; };
    double t = 0;

    void run(QualityGovernor& g, const RenderSettings& s, double seconds) {
        const double end = t + seconds;
        while (t < end) {
            const double took = (ms[size_t(s.qualityLevel())] + extra(s.qualityLevel(), t)) / 1000;
            t += took;
            g.frame(took);
        }
    }
};

class QualityGovernorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
};

TEST_F(QualityGovernorTest, TheFirstStartKeepsTheHighestLevelThatHoldsThirtyFps) {
    struct Case {
        std::array<double, 3> ms;
        int picked;
        const char* log;
    } cases[] = {
        {{8, 12, 20}, 2, "render: quality level 2 (High) suits this machine: frames take 20.0 ms"},
        {{20, 45, 50}, 0, "render: quality level 0 (Low): frames took 45.0 ms at level 1"},
        {{15, 28, 50}, 1, "render: quality level 1 (Medium) suits this machine"},
        // Just under the budget is not holding it: 31 ms frames leave no room for a slower
        // stretch, and a median there is a mean over it.
        {{15, 31, 50}, 0, "render: quality level 0 (Low): frames took 31.0 ms at level 1"},
        // Twice over the budget at the top: straight to the lowest, level 1 is not tried.
        {{20, 25, 150}, 0, "render: quality level 0 (Low): frames took 150.0 ms at level 2"},
        // Nothing holds: the lowest level is the best there is.
        {{90, 120, 200}, 0, "render: quality level 0 (Low) suits this machine: frames take 90.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        Log::clear();
        RenderSettings s;
        s.setQualityLevel(0); // a probe starts from the top whatever was set
        QualityGovernor g(s, true);
        EXPECT_EQ(s.qualityLevel(), 2);
        FakeMachine m{c.ms};
        m.run(g, s, 10);
        EXPECT_EQ(g.phase(), QualityGovernor::Phase::Watching);
        EXPECT_EQ(s.qualityLevel(), c.picked);
        EXPECT_FALSE(s.qualityChosen()); // the machine's pick is not the player's
        EXPECT_TRUE(Log::contains(c.log)) << logText();
    }
}

TEST_F(QualityGovernorTest, WhilePlayingItStepsDownOnlyWhenFramesStaySlowForSeconds) {
    struct Case {
        const char* name;
        std::function<double(int, double)> extra; // ms added to a 20 ms frame at time t
        int level;                                // after 12 s from level 2
        int stepLogs;
    } cases[] = {
        {"steady", [](int, double) { return 0.0; }, 2, 0},
        // A loading hitch and a second of heavy frames are not a slow machine.
        {"hitch", [](int, double t) { return t > 2 && t < 2.5 ? 900.0 : 0.0; }, 2, 0},
        {"one slow second", [](int, double t) { return t > 4 && t < 5 ? 40.0 : 0.0; }, 2, 0},
        // Heavy from 3 s on at level 2 only: one step, said once, and no step back up.
        {"slow at high", [](int l, double t) { return l == 2 && t > 3 ? 30.0 : 0.0; }, 1, 1},
        // Heavy at every level: one step per few seconds down to the lowest, never below.
        {"slow everywhere", [](int, double t) { return t > 1 ? 40.0 : 0.0; }, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        RenderSettings s;
        QualityGovernor g(s, false);
        FakeMachine m{{20, 20, 20}, c.extra};
        m.run(g, s, 12);
        EXPECT_EQ(s.qualityLevel(), c.level);
        int steps = 0;
        for (const auto& l : Log::lines()) steps += l.rfind("render: quality level", 0) == 0;
        EXPECT_EQ(steps, c.stepLogs) << logText();
    }
    Log::clear();
    RenderSettings s;
    QualityGovernor g(s, false);
    FakeMachine m{{20, 20, 60}};
    m.run(g, s, 8);
    EXPECT_TRUE(
        Log::contains("render: quality level 1 (Medium): frames took 60.0 ms for 3 s at level 2"))
        << logText();
}

TEST_F(QualityGovernorTest, ThePlayersChoiceWinsAndIsKept) {
    // Chosen before the start (stored, or --quality): no probe, no step down.
    {
        RenderSettings s;
        s.chooseQualityLevel(2);
        QualityGovernor g(s, true);
        EXPECT_EQ(g.phase(), QualityGovernor::Phase::Fixed);
        FakeMachine m{{100, 100, 100}};
        m.run(g, s, 10);
        EXPECT_EQ(s.qualityLevel(), 2);
    }
    // Chosen in the settings while the probe runs, and while watching.
    for (double at : {0.3, 5.0}) {
        SCOPED_TRACE(at);
        RenderSettings s;
        QualityGovernor g(s, true);
        FakeMachine m{{20, 50, 50}};
        m.run(g, s, at);
        s.chooseQualityLevel(2);
        m.run(g, s, 10);
        EXPECT_EQ(g.phase(), QualityGovernor::Phase::Fixed);
        EXPECT_EQ(s.qualityLevel(), 2);
        EXPECT_TRUE(s.qualityChosen());
    }
}

} // namespace
} // namespace fl
