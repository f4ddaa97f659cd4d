#include "app/Game.h"
#include "game/mission/GamePlayManager.h"
#include "game/mission/LevelRoute.h"
#include "game/mission/UIManager.h"
#include "game/mission/VehicleRecovery.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/MissionGame.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

// The real mission, headless, for the recovery's place in it: the HUD's button, the R key, and
// the moments it must keep out of.
class RecoveryInMission : public ::testing::Test, protected test::MissionGame {
  protected:
    RecoveryInMission() : MissionGame("recovery") {}
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        enter(3, "", 1, "data");
        frames(2);
    }
    SceneObject& vehicle() { return *w().findWithTag("Player"); }
    VehicleRecovery& recovery() { return *w().findComponent<VehicleRecovery>(); }
    bool playerHasControl() {
        return now() > 1 && GamePlayManager::instance->rccCanvas->activeInHierarchy() &&
               vehicle().get<VehicleController>().canControl;
    }
    // Lays the vehicle over by `roll` degrees, `aside` metres to its right.
    void tip(float aside, float roll = 90) {
        SceneObject& v = vehicle();
        // The body turns about the wheels' feet: over on its roof it needs lifting by its height.
        const float lift = roll > 100 ? 4.0f : 1.5f;
        v.setPose(v.position() + v.right() * aside + glm::vec3(0, lift, 0),
                  v.rotation() * glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1)));
    }
    // The route point nearest to `p` and how far it is.
    float offRoute(glm::vec3 p) {
        float best = 1e9f;
        for (const glm::vec3& q : LevelRoute::active(w())->waypoints)
            best = std::min(best, glm::length(glm::vec2(p.x - q.x, p.z - q.z)));
        return best;
    }
};

TEST_F(RecoveryInMission, TheHudButtonPutsTheVehicleBackAndClearsTheTrafficThere) {
    ASSERT_TRUE(stepUntil([&] { return playerHasControl(); }, 30));
    frames(60 * 3);
    SceneObject& v = vehicle();
    v.setPose(v.position() + v.right() * 7.0f,
              v.rotation() * glm::angleAxis(glm::radians(100.0f), glm::vec3(0, 1, 0)));
    frames(2);
    const std::string refused = w().get<UiSystem>().click("VehicleRecovery", "Reset");
    ASSERT_EQ(refused, "");
    frames(30);
    EXPECT_EQ(recovery().recoveries(), 1);
    EXPECT_LT(offRoute(v.position()), 0.3f);
    EXPECT_GT(v.up().y, 0.98f);
    EXPECT_LT(glm::length(v.get<RigidBody>().velocity()), 0.5f);
    for (SceneObject* car : w().findAllWithTag("TrafficCar"))
        EXPECT_GT(glm::length(car->position() - v.position()), recovery().clearRadius - 3);
    // Over on its roof: back by itself about two seconds later.
    tip(0, 180); // on its side a vehicle rolls back onto its wheels; on its roof it stays
    frames(60);
    EXPECT_EQ(recovery().recoveries(), 1);
    EXPECT_LT(v.up().y, 0.5f) << "it did not stay on its roof";
    frames(80);
    EXPECT_EQ(recovery().recoveries(), 2);
    EXPECT_LT(offRoute(v.position()), 0.3f);
    EXPECT_GT(v.up().y, 0.98f);
}

// Where the player does not drive, neither the key, the button nor the timers move the vehicle.
enum class Moment { OpeningCutscene, Pause, AfterTheFinish };
std::string momentName(Moment m) {
    switch (m) {
    case Moment::OpeningCutscene:
        return "OpeningCutscene";
    case Moment::Pause:
        return "Pause";
    case Moment::AfterTheFinish:
        return "AfterTheFinish";
    }
    return "";
}
class RecoveryKeepsOut : public RecoveryInMission, public ::testing::WithParamInterface<Moment> {};

TEST_P(RecoveryKeepsOut, OfCutscenesThePauseAndTheFinish) {
    switch (GetParam()) {
    case Moment::OpeningCutscene:
        break; // the mission has just begun
    case Moment::Pause:
        ASSERT_TRUE(stepUntil([&] { return playerHasControl(); }, 30));
        ASSERT_EQ(w().get<UiSystem>().click("UIManager", "PauseBtnFun"), "");
        frames(2);
        ASSERT_TRUE(UIManager::instance->isPause);
        break;
    case Moment::AfterTheFinish: {
        ASSERT_TRUE(stepUntil([&] { return playerHasControl(); }, 30));
        const SceneObject& finish = GamePlayManager::instance->levelPrefab->child(1);
        vehicle().get<RigidBody>().setVelocity({0, 0, 0});
        vehicle().setPosition(finish.position() + glm::vec3(0, 0.1f, 0));
        ASSERT_TRUE(
            stepUntil([&] { return !vehicle().get<VehicleController>().canControl; }, now() + 3));
        break;
    }
    }
    tip(6);
    w().get<Input>().tapKey(Key::R);
    frames(2);
    w().get<UiSystem>().click("VehicleRecovery", "Reset"); // may be refused: hidden or covered
    const double until = w().time().unscaledTime + 4;
    while (w().time().unscaledTime < until) frames(1);
    EXPECT_EQ(recovery().recoveries(), 0);
    EXPECT_GT(offRoute(vehicle().position()), 3);
}

INSTANTIATE_TEST_SUITE_P(Moments, RecoveryKeepsOut,
                         ::testing::Values(Moment::OpeningCutscene, Moment::Pause,
                                           Moment::AfterTheFinish),
                         [](const auto& info) { return momentName(info.param); });

} // namespace
} // namespace fl
