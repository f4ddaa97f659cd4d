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

// --- The fire engine's right of way.

// A footprint on the ground: centre, way and half sizes (width, length).
struct Box2 {
    glm::vec2 c, f;
    glm::vec2 half;
};
Box2 footprintOf(const SceneObject& o, glm::vec2 half) {
    const glm::vec3 f = o.forward();
    return {{o.position().x, o.position().z}, glm::normalize(glm::vec2(f.x, f.z)), half};
}
// Separating axes of two rectangles: true when they overlap by more than `slack`.
bool overlap(const Box2& a, const Box2& b, float slack = 0.02f) {
    for (const Box2* k : {&a, &b}) {
        const glm::vec2 axes[2] = {k->f, {k->f.y, -k->f.x}};
        for (glm::vec2 ax : axes) {
            auto radius = [ax](const Box2& r) {
                const glm::vec2 side(r.f.y, -r.f.x);
                return std::abs(glm::dot(r.f, ax)) * r.half.y +
                       std::abs(glm::dot(side, ax)) * r.half.x;
            };
            if (std::abs(glm::dot(b.c - a.c, ax)) >= radius(a) + radius(b) - slack) return false;
        }
    }
    return true;
}

constexpr glm::vec2 kTruckHalf{1.1f, 3.0f}, kSedanHalf{0.9f, 2.2f};

// A fire engine: a kinematic box tagged "Player" that the test moves.
SceneObject& addTruck(Town& t, glm::vec3 at, float yawDegrees) {
    SceneObject& truck = t.world.createObject("Truck");
    truck.setTag("Player");
    truck.setPose(at, glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    truck.add<RigidBody>().isKinematic = true;
    auto& box = truck.add<BoxCollider>();
    box.size = {2 * kTruckHalf.x, 2.4f, 2 * kTruckHalf.y};
    box.center = {0, 1.2f, 0};
    return truck;
}

// One standing car (its road's speed is nil) and the truck driving up to it and past it.
struct WayCase {
    const char* name;
    float truckX;         // across the road: +2 the +Z lane, 0 the middle, -2 the -Z lane
    float truckDirection; // +1 drives towards +Z
    float clearSide;      // where the car ends up: +1 to its right (the kerb), -1 its left
};
void PrintTo(const WayCase& c, std::ostream* os) {
    *os << c.name;
}

class RightOfWay : public ::testing::TestWithParam<WayCase> {};

TEST_P(RightOfWay, AStandingCarInThePathPullsClearOnceTheTruckIsInRangeAndLetsItPass) {
    Log::setQuiet(true);
    const WayCase c = GetParam();
    Town t(2, 600);
    t.road.get<TrafficPath>().speed = 0;
    t.spawner->maxCars = 1;
    t.spawner->minDistance = 0;
    t.spawner->radius = 30;
    t.spawnerObj.setPosition({0, 0, 300});
    t.run(0.3);
    ASSERT_EQ(t.spawner->cars().size(), 1u);
    // The car stands in the +Z lane (the seed puts it there); the truck starts 120 m from it.
    const TrafficSpawner::Car car = t.spawner->cars()[0];
    ASSERT_EQ(car.direction, 1);
    SceneObject& carObj = *car.object;
    const float carZ = carObj.position().z;
    const float startZ = carZ - 120 * c.truckDirection;
    SceneObject& truck = addTruck(t, {c.truckX, 0, startZ}, c.truckDirection > 0 ? 0 : 180);
    t.spawnerObj.setParent(&truck);
    t.spawnerObj.setLocalPosition({0, 0, 0});
    t.spawner->radius = 200; // it stays while the truck drives up
    float shiftWhenFar = 0, closest = 1e9f;
    bool touched = false;
    for (int i = 0; i < 60 * 30; ++i) {
        const float z = truck.position().z + c.truckDirection * 8 * kDt; // 29 km/h
        truck.setPosition({c.truckX, 0, z});
        t.world.frame(kDt);
        const float toCar = (carZ - z) * c.truckDirection;
        if (toCar > t.spawner->yieldRange + 5)
            shiftWhenFar = std::max(shiftWhenFar, std::abs(carObj.position().x - 2));
        if (overlap(footprintOf(truck, kTruckHalf), footprintOf(carObj, kSedanHalf)))
            touched = true;
        if (toCar > 0) closest = std::min(closest, toCar);
        if (toCar < -40) break;
    }
    EXPECT_EQ(shiftWhenFar, 0) << "it moved before the truck was in range";
    EXPECT_FALSE(touched) << "the truck and the car met";
    EXPECT_LT(closest, 1); // the truck did drive past it
    ASSERT_TRUE(carObj.compareTag("TrafficCar"));
}

TEST_P(RightOfWay, TheCarIsClearBeforeTheTruckReachesItAndOnTheExpectedSide) {
    Log::setQuiet(true);
    const WayCase c = GetParam();
    Town t(2, 600);
    t.road.get<TrafficPath>().speed = 0;
    t.spawner->maxCars = 1;
    t.spawner->minDistance = 0;
    t.spawner->radius = 30;
    t.spawnerObj.setPosition({0, 0, 300});
    t.run(0.3);
    ASSERT_EQ(t.spawner->cars().size(), 1u);
    SceneObject& carObj = *t.spawner->cars()[0].object;
    const float carZ = carObj.position().z;
    // The truck stands 20 m short of the car (closer than its range, farther than it spawns).
    SceneObject& truck =
        addTruck(t, {c.truckX, 0, carZ - 20 * c.truckDirection}, c.truckDirection > 0 ? 0 : 180);
    t.spawner->radius = 200;
    t.run(4);
    const float x = carObj.position().x;
    const float gap = std::abs(x - c.truckX) - kTruckHalf.x - kSedanHalf.x;
    EXPECT_GE(gap, TrafficSpawner::kClearance - 0.01f);
    EXPECT_EQ(x > 2 ? 1.0f : -1.0f, c.clearSide);
    EXPECT_LE(std::abs(x), 4 - kSedanHalf.x); // on the road
    EXPECT_LT(t.spawner->cars()[0].speed, 0.01f);
    EXPECT_TRUE(t.spawner->cars()[0].yielding);
    // Gone past: the car goes back to its lane.
    truck.setPosition({c.truckX, 0, carZ + 30 * c.truckDirection});
    t.run(4);
    EXPECT_NEAR(carObj.position().x, 2, 1e-3f);
    EXPECT_FALSE(t.spawner->cars()[0].yielding);
}

INSTANTIATE_TEST_SUITE_P(Truck, RightOfWay,
                         ::testing::Values(WayCase{"BehindInItsLane", 2, 1,
                                                   -1}, // no room at the kerb: the middle
                                           WayCase{"BehindInTheMiddle", 0, 1, 1}, // to the kerb
                                           WayCase{"HeadOnInItsLane", 2, -1, -1},
                                           WayCase{"HeadOnFromTheMiddle", 0, -1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RightOfWay, NoCarAppearsInTheTrucksPathOrNearIt) {
    Log::setQuiet(true);
    for (unsigned seed : {1u, 2u, 3u}) {
        Town t(seed);
        t.spawner->spacing = 10;
        t.spawner->minDistance = 0; // only the truck keeps cars away
        SceneObject& truck = addTruck(t, {2, 0, 400}, 0);
        t.spawnerObj.setParent(&truck);
        t.spawnerObj.setLocalPosition({0, 0, 0});
        std::vector<Ref<SceneObject>> seen;
        int spawned = 0;
        for (int i = 0; i < 60 * 40; ++i) {
            truck.setPosition(truck.position() + glm::vec3(0, 0, 12 * kDt));
            t.world.frame(kDt);
            for (const auto& car : t.spawner->cars()) {
                if (std::find(seen.begin(), seen.end(), car.object) != seen.end()) continue;
                seen.push_back(car.object);
                ++spawned;
                const glm::vec3 d = car.object->position() - truck.position();
                EXPECT_GT(glm::length(d), 15) << "seed " << seed;
                const bool inLane = std::abs(d.x) < kTruckHalf.x + kSedanHalf.x + 0.5f;
                EXPECT_FALSE(inLane && d.z > -kTruckHalf.y && d.z < t.spawner->yieldRange + 20)
                    << "seed " << seed << ": a car appeared " << d.z << " m ahead in the path";
            }
        }
        EXPECT_GT(spawned, 40) << "seed " << seed; // cars did come, behind and in the other lane
    }
}

TEST(RightOfWay, NoCarDrivesIntoATruckStandingAcrossTheRoad) {
    Log::setQuiet(true);
    Town t(4, 800);
    t.spawner->spacing = 10;
    t.spawner->minDistance = 20;
    SceneObject& truck = addTruck(t, {0.5f, 0, 400}, 80);
    t.spawnerObj.setPosition({0, 0, 400});
    int touching = 0, passedOrWaiting = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        t.world.frame(kDt);
        for (const auto& car : t.spawner->cars())
            if (overlap(footprintOf(truck, kTruckHalf), footprintOf(*car.object, kSedanHalf)))
                ++touching;
    }
    for (const auto& car : t.spawner->cars())
        if (std::abs(car.object->position().z - 400) < 40) ++passedOrWaiting;
    EXPECT_EQ(touching, 0);
    EXPECT_GT(passedOrWaiting, 0); // cars did come up to it
}

} // namespace
} // namespace fl
