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

std::vector<glm::vec3> straightRoad(float length) {
    std::vector<glm::vec3> points;
    for (float z = 0; z <= length; z += 10) points.push_back({0, 0, z});
    return points;
}

// 150 m along +Z, a right bend of 25 m radius through 90°, 150 m along +X, a left bend of 30 m
// through 90°, 150 m along +Z: a point every 10 m on the straights and 2 m in the bends.
std::vector<glm::vec3> windingRoad() {
    std::vector<glm::vec3> points;
    glm::vec2 p(0, 0);
    float heading = 0; // radians from +Z towards +X
    auto go = [&](float length, float turn, float step) {
        const int n = std::max(1, static_cast<int>(std::round(length / step)));
        for (int i = 0; i < n; ++i) {
            heading += turn / static_cast<float>(2 * n);
            p += glm::vec2(std::sin(heading), std::cos(heading)) * (length / static_cast<float>(n));
            heading += turn / static_cast<float>(2 * n);
            points.push_back({p.x, 0, p.y});
        }
    };
    points.push_back({0, 0, 0});
    go(150, 0, 10);
    go(glm::radians(90.0f) * 25, glm::radians(90.0f), 2);
    go(150, 0, 10);
    go(glm::radians(90.0f) * 30, -glm::radians(90.0f), 2);
    go(150, 0, 10);
    return points;
}

// A world with physics, one road (by default long and straight along +Z) and a spawner on it;
// its cars are of one size (by default a sedan's).
struct Town {
    // Declared first because members are initialised in declaration order, and physics, road and
    // spawnerObj are all obtained from this world.
    World world;
    TrafficSettings settings;
    PhysicsWorld& physics;
    SceneObject& road;
    SceneObject& spawnerObj;
    TrafficSpawner* spawner = nullptr;

    explicit Town(unsigned seed, float roadLength = 2000) : Town(seed, straightRoad(roadLength)) {}
    Town(unsigned seed, const std::vector<glm::vec3>& points,
         glm::vec3 carSize = {1.8f, 1.4f, 4.4f})
        : physics(world.add(std::make_unique<PhysicsWorld>(world))),
          road(world.createObject("Road")), spawnerObj(world.createObject("Spawner")) {
        registerPhysicsTypes();
        registerTrafficTypes();
        settings.seed = seed;
        world.provide<TrafficSettings>(&settings);
        auto& path = road.add<TrafficPath>();
        for (const glm::vec3& p : points) path.points.push_back(p);
        path.laneOffset = 2;
        path.speed = 36;
        SceneObject& car = world.createTemplate("Car");
        car.setTag("TrafficCar");
        car.add<RigidBody>().isKinematic = true;
        auto& box = car.add<BoxCollider>();
        box.size = carSize;
        box.center = {0, carSize.y / 2 + 0.3f, 0};
        spawnerObj.setPosition({0, 0, 500});
        spawner = &spawnerObj.add<TrafficSpawner>();
        spawner->carTemplates.push_back(Ref<SceneObject>(car));
    }
    void run(double seconds) {
        const double end = world.time().time + seconds;
        while (world.time().time + 1e-9 < end) world.frame(kDt);
    }
    TrafficPath& path() { return road.get<TrafficPath>(); }
    // One car standing on the road (its speed nil) near `along` metres along it.
    const TrafficSpawner::Car& standingCarNear(float along) {
        path().speed = 0;
        spawner->maxCars = 1;
        spawner->minDistance = 0;
        spawner->radius = 5;
        glm::vec3 p, heading;
        path().sample(along, 1, p, heading);
        spawnerObj.setPosition(p);
        run(0.3);
        EXPECT_EQ(spawner->cars().size(), 1u);
        spawner->radius = 400; // it stays, wherever the truck comes from
        return spawner->cars().at(0);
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
    // cars refers to the spawner's live list, so cars[0] is read anew after this run; the check
    // relies on the first entry still being the same car.
    t.run(1);
    EXPECT_GT(glm::length(cars[0].object->position() - before), 5);
}

TEST(Traffic, FarCarsGoAndNewOnesComeWhereTheSpawnerIs) {
    Log::setQuiet(true);
    Town t(1);
    t.spawner->spacing = 10;
    t.run(2);
    // References are kept instead of positions because they can still be asked whether their
    // object lives after it was destroyed.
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
    // Without this check the test would also pass if no car had ever appeared.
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
    // Compared bit for bit: a difference in the last binary digit fails, and so would 0 against
    // -0.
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
    // dir is 1 or -1, so "ahead" follows the car's way: a car at z = 100 driving along -Z gets the
    // player at z = 75.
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
    // The top lies at y = 0 and the slab reaches from z = -50 to 450, past both ends of the 400 m
    // road.
    ground.add<BoxCollider>().size = {50, 1, 500};
    t.run(6);
    const float gap = (player.position().z - carObj.position().z) * dir;
    // The boxes are 4.4 and 4.6 long, so they would touch at a gap of 4.5; more than 6 leaves at
    // least 1.5 between them.
    EXPECT_GT(gap, 6);  // stopped short of it,
    EXPECT_LT(gap, 25); // after driving up
    EXPECT_LT(t.spawner->cars()[0].speed, 0.1f);
    EXPECT_EQ(std::count(probe.hits.begin(), probe.hits.end(), "TrafficCar"), 0);
    // The player drives into the standing car: a contact with a "TrafficCar".
    body.isKinematic = false;
    t.world.frame(kDt);
    body.setVelocity({0, 0, -8 * dir});
    t.run(2);
    // Exactly one report is expected over the two seconds, so repeats while the boxes stay in
    // touch would fail.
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

// Lanes set wider while cars are on them: a standing car and moving ones all take the new lane
// at the next step.
TEST(Traffic, CarsTakeTheirLaneAgainWhenTheLanesAreSetApart) {
    Log::setQuiet(true);
    for (const bool standing : {true, false}) {
        Town t(2);
        if (standing) {
            t.standingCarNear(300);
        } else {
            t.run(1);
        }
        ASSERT_FALSE(t.spawner->cars().empty());
        t.path().laneOffset = 3;
        t.run(0.05);
        for (const auto& c : t.spawner->cars())
            EXPECT_NEAR(c.object->position().x, 3.0f * static_cast<float>(c.direction), 1e-4f)
                << (standing ? "a standing car" : "a moving car");
    }
}

// A vehicle standing in the +Z lane of one of two parallel roads (its right of way off): the
// cars of that lane queue up behind it, each short of the one ahead; the cars of the other lane
// and of the other road, at the same places along their lines, drive on.
TEST(Traffic, CarsQueueBehindTheCarAheadInTheirOwnLaneOnly) {
    Log::setQuiet(true);
    Town t(7, 800);
    SceneObject& other = t.world.createObject("Road B");
    auto& second = other.add<TrafficPath>();
    for (const glm::vec3& p : straightRoad(800)) second.points.push_back(p + glm::vec3(60, 0, 0));
    second.laneOffset = 2;
    second.speed = 36;
    t.spawner->spacing = 10;
    t.spawner->yieldRange = 0;
    t.spawnerObj.setPosition({30, 0, 420});
    SceneObject& truck = addTruck(t, {2, 0, 420}, 0);
    t.run(40);
    struct Seen {
        float at, speed, halfLength;
    };
    std::vector<Seen> queue;
    int drivingOn = 0;
    for (const auto& c : t.spawner->cars()) {
        const bool blocked = c.path == &t.path() && c.direction == 1 && c.at < 420;
        if (blocked)
            queue.push_back({c.at, c.speed, c.halfLength});
        else if (c.at > 0) {
            EXPECT_NEAR(c.speed, 10, 1e-3f) << "a car of another lane stopped at " << c.at;
            ++drivingOn;
        }
    }
    EXPECT_GT(drivingOn, 4);
    std::sort(queue.begin(), queue.end(), [](const Seen& a, const Seen& b) { return a.at > b.at; });
    ASSERT_GE(queue.size(), 3u);
    // Bumper to bumper, from the truck back: each stands a few metres short of what is ahead.
    float ahead = truck.position().z - kTruckHalf.y; // the truck's rear
    for (size_t i = 0; i < 3; ++i) {
        const float gap = ahead - (queue[i].at + queue[i].halfLength);
        EXPECT_LT(queue[i].speed, 0.05f) << "car " << i << " of the queue";
        EXPECT_GT(gap, 3) << "car " << i << " of the queue";
        EXPECT_LT(gap, 5) << "car " << i << " of the queue";
        ahead = queue[i].at - queue[i].halfLength;
    }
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

// --- The same along bends, and over time.

// Puts `truck` on the road `at` metres along its line, `side` metres right of it (in the line's
// first-to-last way), driving `way` (+1 first to last).
void placeOnRoad(SceneObject& truck, const TrafficPath& path, float at, float side, float way) {
    glm::vec3 centre, heading, right;
    path.frame(at, 1, centre, heading, right);
    const glm::vec3 f = heading * way;
    truck.setPose(centre + right * side, glm::angleAxis(std::atan2(f.x, f.z), glm::vec3(0, 1, 0)));
}

// Where a car stands across its road, right of the line in the line's first-to-last way.
float sideOf(const TrafficSpawner::Car& car, const TrafficPath& path) {
    return static_cast<float>(car.direction) * (path.laneOffset + car.shift);
}

struct BendCase {
    const char* name;
    float carAlong;  // metres along the winding road: its first bend runs from 150 to 189
    float truckLane; // across the road in the car's measure: 1 its lane, 0 the middle
    float truckWay;  // 1 behind it the same way, -1 towards it
};
void PrintTo(const BendCase& c, std::ostream* os) {
    *os << c.name;
}

class RightOfWayInBends : public ::testing::TestWithParam<BendCase> {};

TEST_P(RightOfWayInBends, TheCarInTheTrucksPathPullsClearAlongTheRoadAndTheTruckPasses) {
    Log::setQuiet(true);
    const BendCase c = GetParam();
    Town t(2, windingRoad());
    const TrafficPath& path = t.path();
    const TrafficSpawner::Car car = t.standingCarNear(c.carAlong);
    SceneObject& carObj = *car.object;
    const float dir = static_cast<float>(car.direction);
    const float way = dir * c.truckWay; // the truck's way along the line
    const float side = dir * path.laneOffset * c.truckLane;
    float truckAt = car.at - way * 100;
    SceneObject& truck = addTruck(t, {0, 0, 0}, 0);
    placeOnRoad(truck, path, truckAt, side, way);
    float movedEarly = 0, closestGap = 1e9f;
    bool touched = false, passed = false;
    for (int i = 0; i < 60 * 40 && !passed; ++i) {
        truckAt += way * 8 * kDt; // 29 km/h
        placeOnRoad(truck, path, truckAt, side, way);
        t.world.frame(kDt);
        ASSERT_EQ(t.spawner->cars().size(), 1u) << "the car turned off the road";
        const TrafficSpawner::Car& now = t.spawner->cars()[0];
        const float toCar = (now.at - truckAt) * way;
        if (toCar > t.spawner->yieldRange + 5)
            movedEarly = std::max(movedEarly, std::abs(now.shift));
        if (std::abs(toCar) < kTruckHalf.y + kSedanHalf.y)
            closestGap = std::min(closestGap,
                                  std::abs(sideOf(now, path) - side) - kTruckHalf.x - kSedanHalf.x);
        touched =
            touched || overlap(footprintOf(truck, kTruckHalf), footprintOf(carObj, kSedanHalf));
        passed = toCar < -30;
    }
    EXPECT_TRUE(passed);
    EXPECT_EQ(movedEarly, 0) << "it moved before the truck was in range";
    EXPECT_FALSE(touched) << "the truck and the car met";
    EXPECT_GE(closestGap, TrafficSpawner::kClearance - 0.01f) << "abreast of the truck";
    EXPECT_EQ(t.spawner->turnedOff(), 0);
}

INSTANTIATE_TEST_SUITE_P(Truck, RightOfWayInBends,
                         ::testing::Values(BendCase{"InTheRightBendBehindInItsLane", 170, 1, 1},
                                           BendCase{"JustRoundTheBendBehindInItsLane", 196, 1, 1},
                                           BendCase{"InTheRightBendHeadOnFromTheMiddle", 170, 0,
                                                    -1},
                                           BendCase{"InTheLeftBendBehindInItsLane", 362, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RightOfWay, ACarTheTruckDoesNotComeForDrivesOnAsideAndTakesItsLaneOnceOutOfRange) {
    Log::setQuiet(true);
    Town t(2);
    t.spawner->maxCars = 1;
    t.spawner->minDistance = 0;
    t.spawner->radius = 5;
    t.spawnerObj.setPosition({0, 0, 300});
    t.run(0.3);
    ASSERT_EQ(t.spawner->cars().size(), 1u);
    t.spawner->radius = 400;
    const TrafficPath& path = t.path();
    const TrafficSpawner::Car first = t.spawner->cars()[0];
    const float dir = static_cast<float>(first.direction);
    // The truck stands in the car's lane 12 m behind it, and stays there: the car pulls aside
    // at its pace and stops within the truck's range.
    const float truckAt = first.at - dir * 12, side = dir * path.laneOffset;
    SceneObject& truck = addTruck(t, {0, 0, 0}, 0);
    placeOnRoad(truck, path, truckAt, side, dir);
    double stoodAt = -1, movedOnAt = -1;
    bool wasClear = false, backInThePath = false;
    for (int i = 0; i < 60 * 20; ++i) {
        t.world.frame(kDt);
        const TrafficSpawner::Car& car = t.spawner->cars().at(0);
        const double now = t.world.time().time;
        if (stoodAt < 0 && car.yielding && car.speed < 0.01f) stoodAt = now;
        if (movedOnAt < 0 && car.movingOn) movedOnAt = now;
        const float ahead = (car.at - truckAt) * dir;
        const bool inPath = std::abs(sideOf(car, path) - side) <
                            kTruckHalf.x + kSedanHalf.x + TrafficSpawner::kClearance - 0.01f;
        if (!inPath) wasClear = true;
        if (wasClear && inPath && ahead < t.spawner->yieldRange) backInThePath = true;
    }
    const TrafficSpawner::Car& car = t.spawner->cars().at(0);
    ASSERT_GT(stoodAt, 0) << "it never stood aside";
    ASSERT_GT(movedOnAt, 0) << "it never drove on";
    EXPECT_GE(movedOnAt - stoodAt, TrafficSpawner::kLongestWait - 0.05);
    EXPECT_FALSE(backInThePath) << "it went back into the truck's path within range";
    EXPECT_GT((car.at - truckAt) * dir, t.spawner->yieldRange + 20); // it drove on
    EXPECT_NEAR(sideOf(car, path), side, 1e-3f);                     // and took its lane again
    EXPECT_FALSE(car.yielding);
    EXPECT_NEAR(car.speed, 10, 0.01f);
}

TEST(RightOfWay, ALongCarStandingSlidesAsideWithoutSwingingItsTailAndTheTruckPasses) {
    Log::setQuiet(true);
    constexpr glm::vec2 kBusHalf{1.25f, 5.5f};
    Town t(2, straightRoad(600), {2 * kBusHalf.x, 3, 2 * kBusHalf.y});
    const TrafficSpawner::Car bus = t.standingCarNear(300);
    SceneObject& busObj = *bus.object;
    const float dir = static_cast<float>(bus.direction);
    const TrafficPath& path = t.path();
    float truckAt = bus.at - dir * 100;
    const float side = dir * path.laneOffset;
    SceneObject& truck = addTruck(t, {0, 0, 0}, 0);
    float worstYaw = 0, widestShift = 0;
    bool touched = false, passed = false;
    for (int i = 0; i < 60 * 30 && !passed; ++i) {
        truckAt += dir * 8 * kDt;
        placeOnRoad(truck, path, truckAt, side, dir);
        t.world.frame(kDt);
        const glm::vec3 f = busObj.forward();
        worstYaw = std::max(worstYaw, std::abs(std::atan2(f.x, f.z * dir)));
        widestShift = std::max(widestShift, std::abs(t.spawner->cars().at(0).shift));
        touched = touched || overlap(footprintOf(truck, kTruckHalf), footprintOf(busObj, kBusHalf));
        passed = (bus.at - truckAt) * dir < -30;
    }
    EXPECT_TRUE(passed);
    EXPECT_FALSE(touched);
    EXPECT_LT(worstYaw, 1e-3f) << "a standing car turned its nose";
    EXPECT_GT(widestShift, 2) << "it did pull aside";
}

TEST(RightOfWay, OnAWindingRoadNoCarAppearsInTheTrucksPathAlongTheRoad) {
    Log::setQuiet(true);
    for (unsigned seed : {1u, 2u, 3u}) {
        Town t(seed, windingRoad());
        t.spawner->spacing = 10;
        t.spawner->minDistance = 0;
        const TrafficPath& path = t.path();
        float truckAt = 20;
        SceneObject& truck = addTruck(t, {0, 0, 0}, 0);
        placeOnRoad(truck, path, truckAt, path.laneOffset, 1);
        t.spawnerObj.setParent(&truck);
        t.spawnerObj.setLocalPosition({0, 0, 0});
        std::vector<Ref<SceneObject>> seen;
        while (truckAt < path.length() - 20) {
            truckAt += 12 * kDt;
            placeOnRoad(truck, path, truckAt, path.laneOffset, 1);
            t.world.frame(kDt);
            for (const auto& car : t.spawner->cars()) {
                if (std::find(seen.begin(), seen.end(), car.object) != seen.end()) continue;
                seen.push_back(car.object);
                const float ahead = car.at - truckAt;
                const bool inLane = std::abs(sideOf(car, path) - path.laneOffset) <
                                    kTruckHalf.x + kSedanHalf.x + TrafficSpawner::kClearance;
                EXPECT_FALSE(inLane && ahead > -kTruckHalf.y && ahead < t.spawner->yieldRange + 20)
                    << "seed " << seed << ": a car appeared " << ahead << " m ahead along the road";
                EXPECT_GT(glm::length(car.object->position() - truck.position()), 15);
            }
        }
        EXPECT_GT(seen.size(), 20u) << "seed " << seed;
    }
}

} // namespace
} // namespace fl
