#include "app/FrameClock.h"

#include <gtest/gtest.h>
#include <vector>

namespace fl {
namespace {

constexpr double kFrame = 1.0 / 60;

struct Played {
    long frames = 0; // game frames run
    int most = 0;    // the most in one drawn frame
    int drawn = 0;   // drawn frames
    double real = 0; // seconds of real time
};

// Draws whenever a frame is due, with real time moving by the steps given (repeated).
Played play(const std::vector<double>& steps, int times) {
    FrameClock clock(kFrame, 4);
    Played r;
    clock.advanceTo(0);
    for (int i = 0; i < times; ++i)
        for (double step : steps) {
            r.real += step;
            clock.advanceTo(r.real);
            if (clock.untilNext() > 0) continue;
            const int n = clock.take();
            EXPECT_GE(n, 1);
            r.frames += n;
            r.most = std::max(r.most, n);
            ++r.drawn;
        }
    return r;
}

// The game's clock keeps to the real one at any drawing rate the machine can hold, never runs
// ahead of it, and a machine too slow (or a stall) slows the game instead of a burst of frames.
TEST(FrameClock, KeepsToRealTimeAndLetsGoWhatItCannotCatchUp) {
    const struct {
        const char* name;
        std::vector<double> steps;
        int most;         // the most frames in one drawn frame
        double gameShare; // game seconds per real second
    } cases[] = {
        {"60 Hz", {kFrame}, 1, 1},
        {"30 Hz", {2 * kFrame}, 2, 1},
        {"144 Hz: some drawn frames run none", {1.0 / 144}, 1, 1},
        {"uneven frames", {0.004, 0.031, 0.012, 0.02}, 2, 1},
        {"5 Hz: four a frame, the game at a third of real time", {0.2}, 4, 4.0 / 60 / 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Played r = play(c.steps, 600);
        EXPECT_EQ(r.most, c.most);
        const double game = double(r.frames) * kFrame;
        EXPECT_NEAR(game / r.real, c.gameShare, 0.01);
        EXPECT_LE(game, r.real + 1e-6) << "ahead of the real clock";
    }
    // A stall of three seconds: four frames, then about one a frame again, not 180 at once.
    FrameClock clock(kFrame, 4);
    clock.advanceTo(10);
    clock.advanceTo(13);
    EXPECT_EQ(clock.untilNext(), 0);
    EXPECT_EQ(clock.take(), 4);
    long after = 0;
    for (int i = 1; i <= 60; ++i) {
        clock.advanceTo(13 + i * kFrame);
        const int n = clock.take();
        EXPECT_LE(n, 2);
        after += n;
    }
    EXPECT_NEAR(after, 60, 1);
}

} // namespace
} // namespace fl
