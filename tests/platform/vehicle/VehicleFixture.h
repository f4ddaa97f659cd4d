#pragma once
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Gamepad.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleTypes.h"
#include "tests/support/FrameTime.h"

#include <gtest/gtest.h>

namespace fl::test {

// A world with input, physics and a game controller, a flat ground and helpers to put a vehicle
// on it.
class VehicleFixture : public ::testing::Test {
  protected:
    // The one frame step, seen from tests outside this namespace too.
    static constexpr float kDt = fl::test::kDt;
    VehicleFixture() {
        registerPhysicsTypes();
        registerVehicleTypes();
        Log::setQuiet(true);
        Log::clear();
        input = &world.add(std::make_unique<Input>());
        physics = &world.add(std::make_unique<PhysicsWorld>(world));
        world.provide<Gamepad>(&pad);
    }

    // A flat rectangle of `size` (x, z) centred on `at`, tilted by `euler`: a triangle mesh,
    // as level roads are.
    SceneObject& ground(glm::vec2 size = {400, 400}, glm::vec3 at = {0, 0, 0},
                        glm::vec3 euler = {0, 0, 0}) {
        SceneObject& g = world.createObject("Ground");
        g.setPose(at, quatFromEuler(euler));
        const glm::vec2 h = size * 0.5f;
        g.add<MeshCollider>().setMesh(
            {{-h.x, 0, -h.y}, {h.x, 0, -h.y}, {h.x, 0, h.y}, {-h.x, 0, h.y}}, {0, 2, 1, 0, 3, 2});
        return g;
    }

    // A 1500 kg van, its origin at the wheels' feet.
    SceneObject& vehicle(glm::vec3 at = {0, 0.05f, 0}, float yaw = 0) {
        SceneObject& v = world.createObject("Van");
        v.setTag("Player");
        v.setPose(at, quatFromEuler({0, yaw, 0}));
        auto& body = v.add<RigidBody>();
        body.mass = 1500;
        body.centerOfMassOffset = {0, 0.55f, 0};
        auto& box = v.add<BoxCollider>();
        box.size = {1.9f, 1.2f, 4.4f};
        box.center = {0, 1.25f, 0};
        controller = &v.add<VehicleController>();
        return v;
    }

    void run(double seconds) {
        const double end = world.time().time + seconds;
        while (world.time().time + 1e-9 < end) world.frame(kDt);
    }

    World world;
    Input* input = nullptr;
    PhysicsWorld* physics = nullptr;
    Gamepad pad;
    VehicleController* controller = nullptr;
};

} // namespace fl::test
