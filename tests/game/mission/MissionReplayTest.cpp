// A replay is pinned: the same seed and play script give, bit for bit, the save data and the
// player's last position recorded from an earlier build. Work on the engine's hot paths (physics
// sync, behaviour passes, level building) must leave both exactly as they were; a change that
// rightly alters the simulation (traffic, vehicle tuning) records them anew with
// FL_REPLAY_PRINT=1, which prints the values in this file's form.
#include "game/mission/UIManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "tests/support/MissionRun.h"

#include <cstdio>
#include <cstdlib>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace fl {
namespace {

struct Replay {
    int level;
    unsigned seed;
    const char* midway;   // the player's vehicle 60 s into the mission, "%a %a %a"
    const char* position; // and in the last frame of "Game Play"
    const char* over;     // game time at the results screen, "%a"
    const char* saveData; // `firelane prefs` after the results screen paid
};

std::string hexPosition(glm::vec3 p) {
    char at[96];
    std::snprintf(at, sizeof at, "%a %a %a", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return at;
}

[[maybe_unused]] void expectNear(const std::string& got, const char* want) {
    glm::vec3 a{}, b{};
    ASSERT_EQ(std::sscanf(got.c_str(), "%a %a %a", &a.x, &a.y, &a.z), 3) << got;
    ASSERT_EQ(std::sscanf(want, "%a %a %a", &b.x, &b.y, &b.z), 3) << want;
    EXPECT_LT(glm::distance(a, b), 0.01f) << got << " against " << want;
}

// Vehicle 1 on the autopilot from 0.5 s, with the traffic, to the results screen.
const Replay kReplays[] = {
    {1, 1, "0x1.d33888p+5 -0x1.e73p-10 0x1.6705aap+8", "0x1.11258ap+7 0x0p+0 0x1.41a026p+9",
     "0x1.6fccce0eap+6",
     R"({
  "CurrentLevel": 1,
  "Earning": 850,
  "GameOver": "LevelCompleted",
  "KeyHintShown": 1,
  "LevelStar0": 2,
  "Music": -20.0,
  "Props": 1,
  "Sound": -20.0,
  "Stars": 3,
  "Time": 112,
  "TotalEarning": 1410,
  "UnLockLevel": 1,
  "Vehicle": 1,
  "repeatcom": 1
})"},
    {20, 1, "0x1.febc7cp+5 -0x1.6f92p-9 0x1.9793b8p+8", "0x1.541a56p+7 0x0p+0 0x1.7713bep+9",
     "0x1.ba3334b62p+6",
     R"({
  "CurrentLevel": 20,
  "Earning": 1800,
  "GameOver": "LevelCompleted",
  "KeyHintShown": 1,
  "LevelStar19": 2,
  "Music": -20.0,
  "Props": 1,
  "Sound": -20.0,
  "Stars": 3,
  "Time": 74,
  "TotalEarning": 2170,
  "Vehicle": 1
})"},
};

class MissionReplay : public ::testing::TestWithParam<Replay> {
  protected:
    void SetUp() override { Log::setQuiet(true); }
};

TEST_P(MissionReplay, GivesTheRecordedSaveDataAndFinalPosition) {
    const Replay& want = GetParam();
    test::TempDir tmp("replay");
    std::string midway, position;
    const test::MissionOutcome r = test::runMission(
        tmp, want.level, 1, "at 0.5 drive on\n", 400,
        [&](Game& g) {
            if (const SceneObject* p = g.world().findWithTag("Player")) {
                position = hexPosition(p->position());
                if (midway.empty() && g.world().time().time >= 60) midway = position;
            }
        },
        want.seed);
    ASSERT_TRUE(r.over) << "level " << want.level << " did not reach the results screen";
    EXPECT_EQ(r.firstError, "");
    char over[32];
    std::snprintf(over, sizeof over, "%a", r.seconds);
    const std::string& save = r.saveData; // what `firelane prefs` prints
    if (std::getenv("FL_REPLAY_PRINT"))
        std::printf("    {%d, %u, \"%s\",\n     \"%s\", \"%s\",\n     R\"(%s)\"},\n", want.level,
                    want.seed, midway.c_str(), position.c_str(), over, save.c_str());
#if defined(__x86_64__)
    EXPECT_EQ(midway, want.midway);
    EXPECT_EQ(position, want.position);
#else
    // Recorded on x86-64. Debian builds Bullet for other processors with fused multiply-adds, so
    // there the last bits of the physics may differ; the outcome and the save data may not.
    expectNear(midway, want.midway);
    expectNear(position, want.position);
#endif
    EXPECT_EQ(over, std::string(want.over));
    EXPECT_EQ(save, want.saveData);
}

INSTANTIATE_TEST_SUITE_P(Levels, MissionReplay, ::testing::ValuesIn(kReplays),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

} // namespace
} // namespace fl
