/*
 * Starts a real game headless with a chosen level and vehicle, runs it frame by frame and checks
 * what GamePlayManager has made of the scene. A test calls enter(), which stores the two choices
 * as preferences, then frames(), and from there reads the manager through
 * GamePlayManager::instance. Errors are read from the shared Log, so it is cleared between runs
 * for a check to speak of one run alone. Replacing the game ends the world of the previous one, so
 * references have to be taken anew after enter().
 */
#include "game/mission/GamePlayManager.h"
#include "app/Game.h"
#include "game/mission/LevelRoute.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fl {
namespace {

// The real mission scene, headless, entered with "CurrentLevel" and "Vehicle" as given.
class MissionSetup : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    // The preferences are written after the constructor and before the first frame, so callers
    // must run frames() before they look for a level or a vehicle. The returned reference is good
    // until the next enter() or the end of the test.
    Game& enter(int level, int vehicle, const std::string& firstScene = "Game Play",
                const std::filesystem::path& assets = FL_TEST_ASSETS) {
        GameOptions o;
        // Counting up gives data0, data1 and so on, so a preference saved by one run is not found
        // by the next.
        o.dataDir = tmp / ("data" + std::to_string(runs++));
        o.assetsDir = assets;
        o.firstScene = firstScene;
        game.reset(); // one game at a time: the ad facade is a single instance
        game = std::make_unique<Game>(std::move(o));
        game->prefs().setInt("CurrentLevel", level);
        game->prefs().setInt("Vehicle", vehicle);
        return *game;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game->frame(1 / 60.f);
    }
    // rfind with position 0 tests the start of the line only, so a line with "error:" further in
    // does not count. An empty string means none was found.
    static std::string firstError() {
        for (auto& l : Log::lines())
            if (l.rfind("error:", 0) == 0) return l;
        return {};
    }
    std::string scene() { return game->world().get<SceneManager>().activeSceneName(); }

    test::TempDir tmp{"setup"};
    int runs = 0;
    std::unique_ptr<Game> game;
};

// Levels are chosen from 1 and stored from 0, so level 20 is levels[19].
struct PlacementCase {
    int level, vehicle;
    int levelIndex;        // the level root switched on
    const char* vehicleIs; // the template the vehicle was made from
    const char* error;     // "" when none is logged
};

TEST_F(MissionSetup, ChosenLevelAndVehicleArePlacedOnTheStartPoint) {
    // The last two rows step just outside the vehicles: 0 and 11 both fall back to vehicle 1 and
    // are logged, while the chosen level still stands.
    const PlacementCase cases[] = {
        {1, 1, 0, "Vehicle 1 Pump Engine", ""},
        {20, 10, 19, "Vehicle 10 Aerial Platform", ""},
        {7, 4, 6, "Vehicle 4 Ladder Truck", ""},
        {5, 0, 4, "Vehicle 1 Pump Engine", "\"Vehicle\" is 0"},
        {5, 11, 4, "Vehicle 1 Pump Engine", "\"Vehicle\" is 11"},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " vehicle " + std::to_string(c.vehicle));
        Log::clear();
        World& w = enter(c.level, c.vehicle).world();
        frames(1);
        GamePlayManager& gm = *GamePlayManager::instance;
        ASSERT_EQ(gm.levels.count(), 20);
        // Exactly the chosen level root is on.
        const auto on = w.findAllWithTag("Level");
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0], gm.levels[static_cast<size_t>(c.levelIndex)].tryGet());
        EXPECT_EQ(gm.levelPrefab.tryGet(), on[0]);
        EXPECT_EQ(gm.levelNum, c.level);
        // Only that level is read and built: the other levels' objects are not in the scene.
        for (int i = 0; i < gm.levels.count(); ++i) {
            const SceneObject* root = gm.levels[static_cast<size_t>(i)].tryGet();
            EXPECT_EQ(root != nullptr, i == c.levelIndex) << "level root " << i;
            if (root) {
                EXPECT_NE(root->findChild("Road"), nullptr);
            }
        }
        // One vehicle, made from the right template, on child 0 of that root.
        const auto players = w.findAllWithTag("Player");
        ASSERT_EQ(players.size(), 1u);
        SceneObject& v = *players[0];
        EXPECT_EQ(v.name(), c.vehicleIs);
        EXPECT_EQ(gm.playerPrefab.tryGet(), &v);
        EXPECT_EQ(gm.playerPosition.tryGet(), &on[0]->child(0));
        EXPECT_LT(glm::length(v.position() - on[0]->child(0).position()), 1e-3f);
        EXPECT_NE(v.find<VehicleController>(), nullptr);
        EXPECT_EQ(gm.rccController.tryGet(), v.find<VehicleController>());
        // Tests the first character: an empty text means the run is expected to log no error.
        if (*c.error)
            EXPECT_TRUE(Log::contains(c.error));
        else
            EXPECT_FALSE(test::loggedError()) << firstError();
        // The vehicle stands on the road a moment later: the level's colliders are live.
        frames(60);
        EXPECT_EQ(v.get<VehicleController>().wheelsOnGround(), 4);
        EXPECT_LT(glm::length(v.position() - on[0]->child(0).position()), 0.5f);
    }
}

TEST_F(MissionSetup, ALevelOutsideTheLevelsGoesBackToTheLevelSelection) {
    // One below the range, one above it and one negative. Nothing is placed in the first frame;
    // the scene has changed after two more.
    for (int level : {0, 21, -3}) {
        SCOPED_TRACE(level);
        Log::clear();
        World& w = enter(level, 1).world();
        frames(1);
        EXPECT_TRUE(Log::contains("\"CurrentLevel\" is " + std::to_string(level)));
        EXPECT_EQ(w.findWithTag("Level"), nullptr);
        EXPECT_EQ(w.findWithTag("Player"), nullptr);
        frames(2);
        EXPECT_EQ(scene(), "Level Selection");
    }
}

struct VisibilityCase {
    double at; // seconds of the mission
    bool shown;
};

TEST_F(MissionSetup, KitCameraAndControlsShowForTheFirstTenthOfASecondOnly) {
    // Times must rise from row to row, since the loop below can only run the clock forward.
    const VisibilityCase cases[] = {{0.02, true}, {0.08, true}, {0.12, false}, {3.0, false}};
    enter(1, 1);
    frames(1);
    GamePlayManager& gm = *GamePlayManager::instance;
    const double start = game->world().time().time;
    for (const VisibilityCase& c : cases) {
        // Frames run until the time is reached or just passed: at 1/60 s each, 0.08 takes five
        // (0.083) and 0.12 takes eight (0.133), one on either side of the 0.1 s switch. The 1e-9
        // keeps rounding from adding a frame.
        SCOPED_TRACE(c.at);
        while (game->world().time().time - start + 1e-9 < c.at) frames(1);
        EXPECT_EQ(gm.rccCamera->activeSelf(), c.shown);
        EXPECT_EQ(gm.rccCanvas->activeSelf(), c.shown);
    }
    EXPECT_FALSE(test::loggedError());
}

TEST_F(MissionSetup, TrafficSpawnerRidesOnTheKitCameraAndComesOff) {
    enter(2, 1);
    // At 0.2 s the kit's camera has already been switched off, so it is switched on again before
    // the spawner is hung on it.
    frames(12);
    GamePlayManager& gm = *GamePlayManager::instance;
    gm.rccCamera->setActive(true);
    game->world().callOp(gm, "TraficSIn");
    SceneObject& follow = gm.rccCamera->child(0).child(0);
    EXPECT_EQ(gm.TraficSpaw->parent(), &follow);
    EXPECT_EQ(gm.TraficSpaw->localPosition(), glm::vec3(0));
    frames(30); // the rig moves with the vehicle; the spawner with it
    // Kept from before the spawner comes off: losing its parent must leave it where it was in the
    // world, not send it back to its local zero.
    const glm::vec3 there = follow.position();
    EXPECT_LT(glm::length(gm.TraficSpaw->position() - there), 1e-3f);
    game->world().callOp(gm, "TraficSOut");
    EXPECT_EQ(gm.TraficSpaw->parent(), nullptr);
    EXPECT_LT(glm::length(gm.TraficSpaw->position() - there), 1e-3f);
    EXPECT_FALSE(test::loggedError());
}

// Taking the vehicle's controller is only a look-up: a vehicle without one still gets the rest
// of the start, so the kit's camera and controls go off 0.1 s in.
TEST_F(MissionSetup, AVehicleWithoutTheKitsControllerStillHasTheKitHidden) {
    namespace fs = std::filesystem;
    const fs::path assets = tmp / "assets";
    fs::copy(FL_TEST_ASSETS, assets, fs::copy_options::recursive);
    // The start object stands before the finish place because the vehicle goes on child 0 of the
    // level. One level and one template are enough for level 1 and vehicle 1, and the car lists no
    // components, hence no controller to find.
    std::ofstream(assets / "scenes" / "setup_check.json") << R"({"scene": "Setup Check",
        "objects": [
          {"id": "level1", "name": "Only Level", "tag": "Level", "active": false},
          {"id": "start", "name": "Start Point", "parent": "level1", "position": [10, 0, 5]},
          {"id": "place", "name": "Finish Place", "parent": "level1"},
          {"id": "car", "name": "Plain Car", "template": true, "tag": "Player"},
          {"id": "rig", "name": "Rig"},
          {"id": "pivot", "name": "Pivot", "parent": "rig"},
          {"id": "view", "name": "View", "parent": "pivot"},
          {"id": "canvas", "name": "Canvas"},
          {"id": "spawner", "name": "Spawner"},
          {"id": "finish", "name": "Finish"},
          {"id": "manager", "name": "Manager", "components": [{"type": "GamePlayManager",
            "fields": {"levels": ["level1"], "players_Array": ["car"], "rccCanvas": "canvas",
                       "rccCamera": "rig", "TraficSpaw": "spawner", "finishPoint": "finish"}}]}
        ]})";
    World& w = enter(1, 1, "Setup Check", assets).world();
    frames(12);
    ASSERT_EQ(scene(), "Setup Check");
    GamePlayManager& gm = *GamePlayManager::instance;
    ASSERT_NE(w.findWithTag("Player"), nullptr);
    // An exact match works because the car has no component that would move it off the start.
    EXPECT_EQ(w.findWithTag("Player")->position(), glm::vec3(10, 0, 5));
    EXPECT_FALSE(gm.rccController.alive());
    EXPECT_FALSE(gm.rccCamera->activeSelf());
    EXPECT_FALSE(gm.rccCanvas->activeSelf());
    EXPECT_FALSE(test::loggedError()) << firstError();
}

// The wrecking volumes are there and do reach a vehicle that falls in.
TEST_F(MissionSetup, AVehicleDroppedIntoTheRiverEntersAGroundVolume) {
    // compareTag adds 1 for a volume tagged Ground and 0 for anything else.
    struct Probe : Behaviour {
        int ground = 0;
        void onZoneEntered(SceneObject& other) override { ground += other.compareTag("Ground"); }
    };
    World& w = enter(3, 1).world();
    frames(2);
    SceneObject* river = nullptr;
    for (SceneObject* o : w.findAllWithTag("Ground"))
        if (o->name() == "River") river = o;
    ASSERT_NE(river, nullptr);
    SceneObject& v = *w.findWithTag("Player");
    auto& probe = v.add<Probe>();
    // A fall of 3 m takes about 0.8 s at ordinary gravity, well inside the 90 frames, which are
    // 1.5 s.
    v.setPosition(river->position() + glm::vec3(0, 3, 0));
    frames(90);
    EXPECT_GE(probe.ground, 1);
}

} // namespace
} // namespace fl
