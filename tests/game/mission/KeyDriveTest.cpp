/*
 * Plays missions from start to end with the key driver and expects them to be completed on key
 * presses alone. keyCases() builds the level and vehicle pairs, gtest makes one test of each pair,
 * and the test body hands runMission() a callback that watches the game pad while the mission
 * runs, then judges the returned outcome.
 */
#include "game/mission/MissionKeyDriver.h"
#include "platform/vehicle/Gamepad.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/MissionRun.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace fl {
namespace {

// Whole missions driven by `drive keys`, traffic on: what a person at a keyboard gets.
struct KeyCase {
    int level, vehicle;
};
// gtest finds this by name and uses it to print a failing parameter.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "level " << c.level << ", vehicle " << c.vehicle;
}

// CI drives vehicle 1 on every level; FL_ALL_DRIVES=1 (scripts/drive-all) adds three more: the
// light pickup (2), the airport tender (7) and the heaviest, the heavy rescue (9).
std::vector<KeyCase> keyCases() {
    std::vector<KeyCase> v;
    // Being set is enough, whatever the value: 20 cases become 80. The list is built when the
    // tests are registered, so the variable must be there before the program starts.
    const bool all = std::getenv("FL_ALL_DRIVES") != nullptr;
    for (int vehicle : {1, 2, 7, 9})
        for (int l = 1; l <= 20; ++l)
            if (vehicle == 1 || all) v.push_back({l, vehicle});
    return v;
}

class KeyDrive : public ::testing::TestWithParam<KeyCase> {
  protected:
    void SetUp() override { Log::setQuiet(true); }
};

TEST_P(KeyDrive, FinishesInTimeThroughTheArrowKeysOnly) {
    const KeyCase c = GetParam();
    test::TempDir tmp("keys");
    bool analogue = false;
    MissionKeyDriver* driver = nullptr;
    const test::MissionOutcome r =
        test::runMission(tmp, c.level, c.vehicle, "at 0.5 drive keys\n", 400, [&](Game& g) {
            if (const Gamepad* pad = g.world().service<Gamepad>()) {
                const Gamepad::State& s = pad->state();
                // Latches: one non-zero reading seen during the run fails the check at the end.
                analogue = analogue || s.steer != 0 || s.throttle != 0 || s.brake != 0;
            }
            if (SceneObject* p = g.world().findWithTag("Player"))
                if (MissionKeyDriver* d = p->find<MissionKeyDriver>()) driver = d;
        });
    std::printf("keys: level %2d vehicle %2d: %s, %d stars, %d s left\n", c.level, c.vehicle,
                r.gameOver.c_str(), r.stars, r.time);
    EXPECT_EQ(r.gameOver, "LevelCompleted");
    if (c.level <= 5) {
        EXPECT_GE(r.stars, 2);
    }
    EXPECT_FALSE(analogue) << "the pad was used";
    EXPECT_EQ(r.firstError, "");
}

INSTANTIATE_TEST_SUITE_P(Levels, KeyDrive, ::testing::ValuesIn(keyCases()), [](const auto& info) {
    // gtest wants unique names of letters and digits, such as Level3Vehicle7.
    return "Level" + std::to_string(info.param.level) + "Vehicle" +
           std::to_string(info.param.vehicle);
});

} // namespace
} // namespace fl
