#include "game/mission/VehicleRecovery.h"
#include "game/mission/LevelRoute.h"
#include "game/mission/MissionTypes.h"
#include "tests/platform/vehicle/VehicleFixture.h"

#include <algorithm>
#include <cmath>

namespace fl::test {
namespace {

// A straight route along +Z at x = 0, a point every 10 m, on flat ground; the recovery on an
// object of its own, as in the mission scene.
class Recovery : public VehicleFixture {
  protected:
    Recovery() {
        registerMissionTypes();
        ground({400, 600}, {0, 0, 100});
        SceneObject& level = world.createObject("Level 1");
        level.setTag("Level");
        auto& route = world.createObject("Route", &level).add<LevelRoute>();
        for (float z = 0; z <= 300; z += 10) route.waypoints.push_back({0, 0, z});
        recovery = &world.createObject("Vehicle Recovery").add<VehicleRecovery>();
    }
    // A box standing on the ground, `size` its edges, centred above `at`.
    SceneObject& wall(glm::vec3 at, glm::vec3 size) {
        SceneObject& w = world.createObject("Wall");
        w.setPosition(at);
        auto& box = w.add<BoxCollider>();
        box.size = size;
        box.center = {0, size.y / 2, 0};
        return w;
    }
    // Back on the route at (0, 0, z): upright, at rest, facing along it (+Z).
    void expectBackAt(const SceneObject& v, float z) {
        EXPECT_NEAR(v.position().x, 0, 0.3f);
        EXPECT_NEAR(v.position().z, z, 0.3f);
        EXPECT_GT(v.up().y, 0.98f);
        EXPECT_GT(v.forward().z, 0.98f);
        EXPECT_LT(glm::length(v.get<RigidBody>().velocity()), 0.5f);
    }
    int recoveryLines() const {
        const auto lines = Log::lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](auto& l) {
            return l.find("VehicleRecovery") != std::string::npos;
        }));
    }
    VehicleRecovery* recovery = nullptr;
};

struct StuckCase {
    const char* name;
    float yaw;        // degrees it is turned off the route's way
    float roll;       // degrees the vehicle lies over
    bool wallAhead;   // its nose against a wall
    bool throttle;    // the player holds the throttle
    double notBefore; // seconds: still where it was
    double by;        // seconds: back on the route, or -1: never
};
void PrintTo(const StuckCase& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryCases : public Recovery, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(RecoveryCases, PutsTheVehicleBackOnTheRouteAtThePointBehindIt) {
    const StuckCase c = GetParam();
    // Off the route's line, 5 m past point 5 (z = 50), turned across the road.
    SceneObject& van = vehicle({3, 0.05f, 55}, c.yaw);
    // Turned about its wheels' feet: on its roof it needs lifting by its height.
    if (c.roll != 0)
        van.setPose({3, std::abs(c.roll) > 100 ? 2.8f : 1.0f, 55},
                    quatFromEuler({0, c.yaw, c.roll}));
    if (c.wallAhead) {
        van.setPose({0, 0.05f, 55}, quatFromEuler({0, 0, 0}));
        wall({0, 0, 57.8f}, {8, 3, 1}); // its nose against it
    }
    if (c.throttle) input->pressKey(Key::Up);
    const double start = world.time().time;
    const double limit = start + (c.by > 0 ? c.by : 10);
    while (recovery->recoveries() == 0 && world.time().time < limit) world.frame(kDt);
    const double took = world.time().time - start;
    if (c.by < 0) {
        EXPECT_EQ(recovery->recoveries(), 0) << "after " << took << " s";
        return;
    }
    ASSERT_EQ(recovery->recoveries(), 1);
    EXPECT_GE(took, c.notBefore);
    input->releaseKey(Key::Up);
    world.frame(kDt);
    EXPECT_LT(glm::length(van.get<RigidBody>().velocity()), 0.5f); // put down at rest
    run(0.5);                                                      // settles on its springs
    expectBackAt(van, 50);
    EXPECT_EQ(recovery->recoveries(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stuck, RecoveryCases,
    ::testing::Values(StuckCase{"OnItsSide", 60, 90, false, false, 1.5, 2.2},
                      StuckCase{"OnItsRoof", 60, 180, false, false, 1.5, 2.2},
                      StuckCase{"OnItsSideThrottleHeld", 60, -90, false, true, 1.5, 2.2},
                      StuckCase{"AgainstAWallThrottleHeld", 60, 0, true, true, 4.5, 5.6},
                      StuckCase{"AgainstAWallWaiting", 60, 0, true, false, 4.5, -1},
                      // Driving, but square across the route: no ground gained towards the finish.
                      StuckCase{"DrivingAcrossTheRouteThrottleHeld", 90, 0, false, true, 4.5, 5.6},
                      StuckCase{"DrivingAlongItThrottleHeld", 0, 0, false, true, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A player stuck against a wall pumps the throttle: still no headway.
TEST_F(Recovery, ThrottlePumpedAgainstAWallIsNoHeadwayEither) {
    SceneObject& van = vehicle({0, 0.05f, 55}, 0);
    wall({0, 0, 57.8f}, {8, 3, 1});
    const double start = world.time().time;
    while (recovery->recoveries() == 0 && world.time().time < start + 10) {
        const bool down = std::fmod(world.time().time - start, 0.6) < 0.3;
        if (down != input->keyHeld(Key::Up)) {
            if (down)
                input->pressKey(Key::Up);
            else
                input->releaseKey(Key::Up);
        }
        world.frame(kDt);
    }
    const double took = world.time().time - start;
    ASSERT_EQ(recovery->recoveries(), 1);
    EXPECT_GT(took, 4.5);
    EXPECT_LT(took, 6);
    input->releaseKey(Key::Up);
    run(0.5);
    expectBackAt(van, 50);
}

TEST_F(Recovery, TheRKeyAndResetPutItBackAtOnce) {
    SceneObject& van = vehicle({-4, 0.05f, 127}, -120);
    run(0.5);
    input->tapKey(Key::R);
    run(0.1);
    EXPECT_EQ(recovery->recoveries(), 1);
    run(0.5);
    expectBackAt(van, 120);
    van.setPose({2, 0.05f, 205}, quatFromEuler({0, 90, 0}));
    run(0.2);
    recovery->Reset();
    run(0.5);
    EXPECT_EQ(recovery->recoveries(), 2);
    expectBackAt(van, 200);
}

TEST_F(Recovery, APointTakenByAnObstacleGivesWayToTheNextOne) {
    SceneObject& van = vehicle({0, 0.05f, 55}, 0);
    wall({0, 0, 50}, {3, 2, 2}); // a rock on point 5
    run(0.5);
    recovery->Reset();
    run(0.5);
    expectBackAt(van, 60);
    EXPECT_EQ(recoveryLines(), 1);
}

TEST_F(Recovery, WithoutARouteItSaysSoOnceAndLeavesTheVehicle) {
    world.findWithTag("Level")->child(0).get<LevelRoute>().waypoints.clear();
    SceneObject& van = vehicle({3, 1.0f, 55}, 0);
    van.setPose({3, 1.0f, 55}, quatFromEuler({0, 0, 90}));
    input->pressKey(Key::Up);
    run(8); // lying on its side all the while
    recovery->Reset();
    input->tapKey(Key::R);
    run(0.2);
    EXPECT_EQ(recovery->recoveries(), 0);
    EXPECT_LT(van.up().y, 0.3f);
    EXPECT_EQ(recoveryLines(), 1);
}

} // namespace
} // namespace fl::test
