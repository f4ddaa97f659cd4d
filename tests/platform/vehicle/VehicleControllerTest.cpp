/*
 * These tests drive a simulated van one frame at a time and judge it by its position, its heading,
 * its wheel contacts and its speed. Commands come from the pad, the keyboard or an Autopilot, and
 * stay in force until the test changes them. The fixture's controller points at the van made last,
 * so it is read only while that van exists. Speeds from the controller are in km/h, and the bend
 * tests divide them by 3.6 to compare them with physics in m/s.
 */
#include "platform/vehicle/Autopilot.h"
#include "tests/platform/vehicle/VehicleFixture.h"

#include <cmath>

namespace fl::test {
namespace {

using Vehicle = VehicleFixture;

// The y part of the up vector is the cosine of the tilt, so 0.95 allows a lean of about 18
// degrees.
bool upright(const SceneObject& o) {
    return o.up().y > 0.95f;
}

TEST_F(Vehicle, FullThrottleOnFlatGroundStaysUprightOnFourWheels) {
    // The strip is centred on z = 450 and so runs from -50 to 950, which leaves 950 m of road
    // ahead of a van that starts at 0.
    ground({40, 1000}, {0, 0, 450});
    SceneObject& van = vehicle();
    run(1); // settles on its springs
    EXPECT_EQ(controller->wheelsOnGround(), 4);
    pad.setState({0, 1, 0, false});
    const glm::vec3 start = van.position();
    // Gathered over 720 frames and checked once at the end: a single bad frame fails the test, but
    // doesn't report a failure per frame.
    bool alwaysUpright = true, alwaysFour = true;
    for (int i = 0; i < 60 * 12; ++i) {
        world.frame(kDt);
        alwaysUpright = alwaysUpright && upright(van);
        alwaysFour = alwaysFour && controller->wheelsOnGround() == 4;
    }
    EXPECT_TRUE(alwaysUpright);
    EXPECT_TRUE(alwaysFour);
    // Straight ahead along +Z, and fast by now.
    EXPECT_GT(van.position().z - start.z, 150);
    EXPECT_LT(std::abs(van.position().x - start.x), 1.0f);
    EXPECT_GT(controller->speed(), 70);
    EXPECT_LE(controller->speed(), controller->maxSpeed + 1);
}

// A `sideways` of 0 selects the checks for driving straight; otherwise its sign turns left and
// right into the same comparison.
struct SteerCase {
    const char* name;
    float steer;
    float sideways; // sign of the x movement after the turn
};

TEST_F(Vehicle, SteeringTurnsTheWayAsked) {
    const SteerCase cases[] = {{"right", 1, +1}, {"left", -1, -1}, {"straight", 0, 0}};
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a world of its own in place of the fixture's, so no heading, speed or pad
        // state carries over from the turn before.
        World fresh;
        fresh.add(std::make_unique<PhysicsWorld>(fresh));
        Gamepad p;
        fresh.provide<Gamepad>(&p);
        fresh.createObject("Ground").add<MeshCollider>().setMesh(
            {{-200, 0, -200}, {200, 0, -200}, {200, 0, 200}, {-200, 0, 200}}, {0, 2, 1, 0, 3, 2});
        SceneObject& v = fresh.createObject("Van");
        v.setPosition({0, 0.05f, 0});
        v.add<RigidBody>().mass = 1500;
        v.get<RigidBody>().centerOfMassOffset = {0, 0.55f, 0};
        v.add<BoxCollider>().size = {1.9f, 1.2f, 4.4f};
        v.get<BoxCollider>().center = {0, 1.25f, 0};
        auto& vc = v.add<VehicleController>();
        p.setState({c.steer * 0.4f, 0.5f, 0, false});
        for (int i = 0; i < 60 * 3; ++i) fresh.frame(kDt);
        // Heading and place both moved to the side asked for.
        const float x = v.position().x, heading = v.forward().x;
        if (c.sideways == 0) {
            EXPECT_LT(std::abs(x), 0.5f);
            EXPECT_LT(std::abs(heading), 0.01f);
        } else {
            // Multiplying by the sign lets one bound serve both sides: x = -5 on a left turn gives
            // -5 * -1 = 5, which passes. A heading part of 0.3 is a turn of about 17 degrees away
            // from +Z.
            EXPECT_GT(x * c.sideways, 2.0f);
            EXPECT_GT(heading * c.sideways, 0.3f);
        }
        EXPECT_GT(v.position().z, 3.0f);
        // Only the right turn must show an angle above 0.5; for the left turn and for straight
        // ahead this asks merely that it isn't.
        EXPECT_EQ(vc.steerAngle() > 0.5f, c.steer > 0);
    }
}

TEST_F(Vehicle, OffARampAllFourWheelsLeaveTheGroundThenLand) {
    ground();
    // A 10-degree ramp 60 m ahead, its top edge 2.4 m up.
    ground({8, 14}, {0, 1.2f, 60}, {-10, 0, 0});
    SceneObject& van = vehicle();
    run(0.5);
    pad.setState({0, 1, 0, false});
    bool airborne = false, landed = false;
    for (int i = 0; i < 60 * 12 && !landed; ++i) {
        world.frame(kDt);
        const auto g = controller->groundContacts();
        const bool none = !g[0] && !g[1] && !g[2] && !g[3];
        // The ramp's top edge lies near z = 67 (60 + 7 * cos 10°), so past 70 the van has left it.
        // Wheels that lift earlier, on the ramp itself, don't count as the jump.
        if (van.position().z > 70 && none) airborne = true;
        if (airborne && controller->wheelsOnGround() == 4) landed = true;
    }
    EXPECT_TRUE(airborne);
    EXPECT_TRUE(landed);
    EXPECT_TRUE(upright(van));
}

// minZ and maxZ bound the distance from where the van has settled, not its place in the world.
struct DriverCase {
    const char* name;
    bool canControl;
    bool engine;
    float throttle, brake;
    float minZ, maxZ; // where it gets to in 3 s
};

TEST_F(Vehicle, ControlAndEngineDecideWhatTheDriverGets) {
    const DriverCase cases[] = {
        {"driven", true, true, 1, 0, 15, 200},
        {"control taken away", false, true, 1, 0, -0.3f, 0.3f},
        {"engine stopped", true, false, 1, 0, -0.3f, 0.3f},
        {"brake at a standstill reverses", true, true, 0, 1, -40, -2},
        {"nothing asked stays put", true, true, 0, 0, -0.3f, 0.3f},
    };
    ground();
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& van = vehicle();
        controller->canControl = c.canControl;
        controller->engineRunning = c.engine;
        run(0.5);
        // Measured after the half second of settling, so a small shift on the springs isn't taken
        // for driving.
        const float z0 = van.position().z;
        pad.setState({0, c.throttle, c.brake, false});
        run(3);
        EXPECT_GE(van.position().z - z0, c.minZ);
        EXPECT_LE(van.position().z - z0, c.maxZ);
        pad.release();
        // The next van is put on the same spot, so this one has to go first, and the pad is
        // released so that the next van doesn't settle with the throttle down.
        world.destroy(van);
        run(0.1);
    }
}

TEST_F(Vehicle, KeyboardDrivesThroughTheSamePath) {
    ground();
    SceneObject& van = vehicle();
    run(0.5);
    input->pressKey(Key::W);
    input->pressKey(Key::Right);
    run(1.2);
    EXPECT_GT(van.position().z, 2);
    EXPECT_GT(van.position().x, 1);
    input->releaseKey(Key::W);
    input->releaseKey(Key::Right);
    // With the other keys up, Space alone has to bring the van below 1 km/h in 4 s.
    input->pressKey(Key::Space);
    run(4);
    EXPECT_LT(std::abs(controller->speed()), 1);
}

TEST_F(Vehicle, AutopilotFollowsARouteAndStopsAtItsEnd) {
    ground();
    SceneObject& van = vehicle();
    auto& pilot = van.add<Autopilot>();
    // Ahead, a right-hand bend, then a left one.
    for (int i = 0; i <= 12; ++i) pilot.route.push_back({0, 0, i * 5.0f});
    // A quarter circle of radius 30 around (30, 60), which turns the route from +Z to +X. At i = 6
    // the angle is 30° and the point about (4, 75). i = 0 would repeat the straight's last point,
    // (0, 60).
    for (int i = 1; i <= 18; ++i) {
        const float a = glm::radians(i * 5.0f);
        pilot.route.push_back({30 - 30 * std::cos(a), 0, 60 + 30 * std::sin(a)});
    }
    for (int i = 1; i <= 12; ++i) pilot.route.push_back({30 + i * 5.0f, 0, 90});
    double t = 0;
    // The limit of 60 simulated seconds makes a pilot that never arrives fail the check below
    // instead of hanging the test.
    while (!pilot.arrived() && t < 60) {
        world.frame(kDt);
        t += kDt;
    }
    EXPECT_TRUE(pilot.arrived());
    EXPECT_LT(glm::length(van.position() - glm::vec3(90, 0, 90)), 5);
    // Arriving is not enough: two seconds later the van must stand still and still be within 5 m
    // of the end.
    run(2);
    EXPECT_LT(std::abs(controller->speed()), 1);
    EXPECT_LT(glm::length(van.position() - glm::vec3(90, 0, 90)), 5);
}

// The fastest the autopilot goes through a long 90° bend of radius 40 after a straight run up,
// with `grip` set once it has started.
class AutopilotBend : public VehicleFixture {
  protected:
    float fastestInTheBend(float grip) {
        ground();
        SceneObject& van = vehicle();
        auto& pilot = van.add<Autopilot>();
        pilot.cruiseSpeed = 100;
        for (int i = 0; i <= 24; ++i) pilot.route.push_back({0, 0, i * 5.0f});
        for (int i = 1; i <= 18; ++i) {
            const float a = glm::radians(i * 5.0f);
            pilot.route.push_back({40 - 40 * std::cos(a), 0, 120 + 40 * std::sin(a)});
        }
        for (int i = 1; i <= 8; ++i) pilot.route.push_back({40 + i * 5.0f, 0, 160});
        run(1);
        // Set after a second of driving, so a pilot that had fixed its bend speed at the start
        // would miss it.
        pilot.cornerGrip = grip;
        float fastest = 0;
        for (double t = 0; t < 40 && !pilot.arrived(); t += kDt) {
            world.frame(kDt);
            const glm::vec3 p = van.position();
            // On the arc, z > 130 and x < 30 keep the part from about 14° to 76°, which leaves out
            // the last braking on the way in and the speeding up on the way out. If the van never
            // gets there, the result stays 0 and fails the callers' lower bounds.
            if (p.z > 130 && p.x < 30) fastest = std::max(fastest, controller->speed() / 3.6f);
        }
        EXPECT_TRUE(pilot.arrived());
        return fastest;
    }
};

// It slows for the bend to what its grip allows, sqrt(grip × radius), and a grip changed on
// the way counts.
TEST_F(AutopilotBend, KeepsToItsGrip) {
    // sqrt(3.2 * 40) is about 11.3 m/s, so the speed must lie between about 7.9 and 13.0.
    const float v = fastestInTheBend(3.2f);
    EXPECT_LT(v, std::sqrt(3.2f * 40) * 1.15f);
    EXPECT_GT(v, std::sqrt(3.2f * 40) * 0.7f);
}

// Here the limit is about 5.7 m/s and the upper bound 6.5, below the 7.9 that the test above
// demands at least. A pilot that ignored the grip it is given could not pass both.
TEST_F(AutopilotBend, KeepsToAGripChangedOnTheWay) {
    const float v = fastestInTheBend(0.8f);
    EXPECT_LT(v, std::sqrt(0.8f * 40) * 1.15f);
    EXPECT_GT(v, std::sqrt(0.8f * 40) * 0.6f);
}

} // namespace
} // namespace fl::test
