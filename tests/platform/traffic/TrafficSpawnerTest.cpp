#include "platform/traffic/TrafficSpawner.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficPath.h"
#include "platform/traffic/TrafficSettings.h"
#include "platform/traffic/TrafficTypes.h"
#include "tests/support/FrameTime.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace fl {
namespace {

using test::kDt;

// A world with physics, one long straight road along +Z and a spawner on it.
struct Town {
    World world;
    TrafficSettings settings;
    PhysicsWorld& physics;
    SceneObject& road;
    SceneObject& spawnerObj;
    TrafficSpawner* spawner = nullptr;

    explicit Town(unsigned seed, float roadLength = 2000)
        : physics(world.add(std::make_unique<PhysicsWorld>(world))),
          road(world.createObject("Road")), spawnerObj(world.createObject("Spawner")) {
        registerPhysicsTypes();
        registerTrafficTypes();
        settings.seed = seed;
        world.provide<TrafficSettings>(&settings);
        auto& path = road.add<TrafficPath>();
        for (float z = 0; z <= roadLength; z += 10) path.points.push_back({0, 0, z});
        path.laneOffset = 2;
        path.speed = 36;
        SceneObject& car = world.createTemplate("Sedan");
        car.setTag("TrafficCar");
        car.add<RigidBody>().isKinematic = true;
        auto& box = car.add<BoxCollider>();
        box.size = {1.8f, 1.4f, 4.4f};
        box.center = {0, 1, 0};
        spawnerObj.setPosition({0, 0, 500});
        spawner = &spawnerObj.add<TrafficSpawner>();
        spawner->carTemplates.push_back(Ref<SceneObject>(car));
    }
    void run(double seconds) {
        const double end = world.time().time + seconds;
        while (world.time().time + 1e-9 < end) world.frame(kDt);
    }
};

TEST(Traffic, KeepsItsCarsOnTheLanesWithinTheRadius) {
    Log::setQuiet(true);
    Town t(1);
    t.spawner->spacing = 10;
    t.run(3);
    const auto& cars = t.spawner->cars();
    EXPECT_EQ(static_cast<int>(cars.size()), t.spawner->maxCars);
    EXPECT_EQ(t.world.findAllWithTag("TrafficCar").size(), cars.size());
    for (const auto& c : cars) {
        const SceneObject& o = *c.object;
        EXPECT_LE(glm::length(o.position() - t.spawnerObj.position()), t.spawner->radius * 1.25f);
        // On the lane to the right of its way: +Z drives at x = +2, -Z at x = -2.
        EXPECT_NEAR(o.position().x, 2.0f * static_cast<float>(c.direction), 1e-3f);
        EXPECT_NEAR(o.forward().z, static_cast<float>(c.direction), 1e-3f);
        ASSERT_NE(o.find<RigidBody>(), nullptr);
        EXPECT_TRUE(o.find<RigidBody>()->isKinematic);
    }
    // They drive.
    const glm::vec3 before = cars[0].object->position();
    t.run(1);
    EXPECT_GT(glm::length(cars[0].object->position() - before), 5);
}

TEST(Traffic, FarCarsGoAndNewOnesComeWhereTheSpawnerIs) {
    Log::setQuiet(true);
    Town t(1);
    t.spawner->spacing = 10;
    t.run(2);
    std::vector<Ref<SceneObject>> first;
    for (const auto& c : t.spawner->cars()) first.push_back(c.object);
    t.spawnerObj.setPosition({0, 0, 1400});
    t.run(2);
    for (const auto& r : first) EXPECT_FALSE(r.alive());
    EXPECT_EQ(static_cast<int>(t.spawner->cars().size()), t.spawner->maxCars);
    for (const auto& c : t.spawner->cars())
        EXPECT_LE(glm::length(c.object->position() - t.spawnerObj.position()),
                  t.spawner->radius * 1.25f);
}

TEST(Traffic, ARoadOfAnInactiveLevelCarriesNoCars) {
    Log::setQuiet(true);
    Town t(1);
    t.run(1);
    EXPECT_FALSE(t.spawner->cars().empty());
    t.road.setActive(false);
    t.run(1);
    EXPECT_TRUE(t.spawner->cars().empty());
    EXPECT_TRUE(t.world.findAllWithTag("TrafficCar").empty());
}

std::vector<glm::vec3> positions(unsigned seed) {
    Town t(seed);
    t.run(6);
    std::vector<glm::vec3> out;
    for (const auto& c : t.spawner->cars()) out.push_back(c.object->position());
    return out;
}

TEST(Traffic, TheSameSeedGivesTheSameTraffic) {
    Log::setQuiet(true);
    const auto a = positions(5), b = positions(5), c = positions(6);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(std::bit_cast<uint32_t>(a[i][k]), std::bit_cast<uint32_t>(b[i][k]));
    EXPECT_NE(a, c);
}

// Hears the contacts of its object.
struct HitProbe : Behaviour {
    std::vector<std::string> hits;
    void onContact(SceneObject& other) override { hits.push_back(other.tag()); }
};

TEST(Traffic, CarsStopForThePlayerInTheirLaneAndCanBeHit) {
    Log::setQuiet(true);
    Town t(3, 400);
    t.spawner->maxCars = 1;
    t.spawner->minDistance = 0;
    t.spawnerObj.setPosition({0, 0, 100});
    t.run(0.3);
    ASSERT_EQ(t.spawner->cars().size(), 1u);
    const auto& car = t.spawner->cars()[0];
    SceneObject& carObj = *car.object;
    // The player's vehicle stands in the car's lane, 25 m ahead of it.
    SceneObject& player = t.world.createObject("Player");
    player.setTag("Player");
    const float dir = static_cast<float>(car.direction);
    player.setPosition(carObj.position() + glm::vec3(0, 0, 25 * dir));
    auto& body = player.add<RigidBody>();
    body.mass = 1500;
    body.isKinematic = true;
    auto& box = player.add<BoxCollider>();
    box.size = {2, 1.6f, 4.6f};
    box.center = {0, 1, 0};
    auto& probe = player.add<HitProbe>();
    SceneObject& ground = t.world.createObject("Ground");
    ground.setPosition({0, -0.5f, 200});
    ground.add<BoxCollider>().size = {50, 1, 500};
    t.run(6);
    const float gap = (player.position().z - carObj.position().z) * dir;
    EXPECT_GT(gap, 6);  // stopped short of it,
    EXPECT_LT(gap, 25); // after driving up
    EXPECT_LT(t.spawner->cars()[0].speed, 0.1f);
    EXPECT_EQ(std::count(probe.hits.begin(), probe.hits.end(), "TrafficCar"), 0);
    // The player drives into the standing car: a contact with a "TrafficCar".
    body.isKinematic = false;
    t.world.frame(kDt);
    body.setVelocity({0, 0, -8 * dir});
    t.run(2);
    EXPECT_EQ(std::count(probe.hits.begin(), probe.hits.end(), "TrafficCar"), 1);
    EXPECT_TRUE(carObj.compareTag("TrafficCar")); // the car stays
}

} // namespace
} // namespace fl
