#include "app/Game.h"
#include "game/mission/GamePlayManager.h"
#include "game/mission/LevelRoute.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/TempDir.h"

#include <bit>
#include <cstdio>
#include <gtest/gtest.h>

namespace fl {
namespace {

// Notes every "Ground" volume the vehicle enters.
class GroundProbe : public Behaviour {
  public:
    int touches = 0;
    int carHits = 0;
    void onZoneEntered(SceneObject& other) override {
        if (other.compareTag("Ground")) ++touches;
    }
    void onContact(SceneObject& other) override {
        if (other.compareTag("TrafficCar")) ++carHits;
    }
};

struct DriveResult {
    bool arrived = false;
    double seconds = 0;    // game time from "drive on" to the stop
    float routeLength = 0; // metres
    float missFinish = 0;  // metres between the vehicle and the finish place at the end
    int groundTouches = 0;
    int carHits = 0;
    glm::vec3 finalPosition{0};
};

// The real game, headless, started in the mission with a level and a vehicle chosen, driven by
// the autopilot from a play script.
DriveResult drive(int level, int vehicle, unsigned seed = 1, double limit = 160,
                  bool traffic = false) {
    test::TempDir tmp("drive");
    GameOptions o;
    o.dataDir = tmp / "data";
    o.assetsDir = FL_TEST_ASSETS;
    o.firstScene = "Game Play";
    o.seed = seed;
    o.script = PlayScript::parse("at 0.2 drive on\n");
    limit += 20; // the opening and station cutscenes come first
    Game g(std::move(o));
    g.prefs().setInt("CurrentLevel", level);
    g.prefs().setInt("Vehicle", vehicle);
    DriveResult r;
    GroundProbe* probe = nullptr;
    Autopilot* pilot = nullptr;
    double onAt = -1;
    bool handedOver = false; // the finish point took the vehicle from the autopilot
    while (g.world().time().time < limit) {
        g.frame(1 / 60.f);
        SceneObject* player = g.world().findWithTag("Player");
        if (player && !probe) probe = &player->add<GroundProbe>();
        if (player && !pilot && (pilot = player->find<Autopilot>()))
            onAt = g.world().time().time; // the player has control: the autopilot drives
        if (pilot && player && !player->get<VehicleController>().canControl) {
            handedOver = true;
            break;
        }
        if (!player && probe) break; // wrecked
    }
    (void)traffic; // the level script puts the traffic on the camera when the drive begins
    r.arrived = handedOver;
    r.seconds = g.world().time().time - onAt;
    if (const LevelRoute* route = LevelRoute::active(g.world())) r.routeLength = route->length();
    if (SceneObject* player = g.world().findWithTag("Player")) {
        r.finalPosition = player->position();
        const SceneObject& finish = GamePlayManager::instance->levelPrefab->child(1);
        r.missFinish = glm::length(player->position() - finish.position());
    }
    r.groundTouches = probe ? probe->touches : -1;
    r.carHits = probe ? probe->carHits : -1;
    return r;
}

struct DriveCase {
    int level, vehicle;
    bool traffic = false;
};
void PrintTo(const DriveCase& c, std::ostream* os) {
    *os << "level " << c.level << ", vehicle " << c.vehicle << (c.traffic ? ", in traffic" : "");
}

class MissionDrive : public ::testing::TestWithParam<DriveCase> {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
};

TEST_P(MissionDrive, AutopilotReachesTheFinishWithoutAWreck) {
    const DriveCase c = GetParam();
    const DriveResult r = drive(c.level, c.vehicle, 1, 160, c.traffic);
    std::printf("level %2d vehicle %2d%s: route %6.0f m, %6.1f s, %4.1f m from the finish, "
                "%d traffic hits\n",
                c.level, c.vehicle, c.traffic ? " in traffic" : "", r.routeLength, r.seconds,
                r.missFinish, r.carHits);
    EXPECT_TRUE(r.arrived);
    EXPECT_LT(r.missFinish, 5);
    EXPECT_EQ(r.groundTouches, 0);
    EXPECT_GE(r.seconds, 40);
    EXPECT_LE(r.seconds, 150);
    if (c.traffic) {
        EXPECT_EQ(r.carHits, 0);
    }
    EXPECT_FALSE(test::loggedError());
}

std::vector<DriveCase> allLevels() {
    std::vector<DriveCase> v;
    for (int l = 1; l <= 20; ++l) v.push_back({l, 1});
    v.push_back({20, 10});
    for (int l : {1, 7, 14, 16}) v.push_back({l, 1, true});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Levels, MissionDrive, ::testing::ValuesIn(allLevels()),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "Vehicle" +
                                    std::to_string(info.param.vehicle) +
                                    (info.param.traffic ? "InTraffic" : "");
                         });

TEST(MissionReplay, SameSeedAndScriptGiveTheSameFinalPositionToTheBit) {
    Log::setQuiet(true);
    // Traffic about it too, so the spawner's choices follow the seed.
    const DriveResult a = drive(3, 4, 7, 40, true), b = drive(3, 4, 7, 40, true);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.finalPosition.x),
              std::bit_cast<uint32_t>(b.finalPosition.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.finalPosition.y),
              std::bit_cast<uint32_t>(b.finalPosition.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.finalPosition.z),
              std::bit_cast<uint32_t>(b.finalPosition.z));
    EXPECT_GT(glm::length(a.finalPosition), 50); // it did drive
}

} // namespace
} // namespace fl
