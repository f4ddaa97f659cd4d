#include "platform/core/Behaviour.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <vector>

namespace {

// The ground of a level: 200 m square, a grid of `cells` x `cells` squares (two triangles each),
// gently rolling.
void buildGround(fl::World& world, int cells) {
    const float size = 200, step = size / cells;
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            float x = c * step - size / 2, z = r * step - size / 2;
            vertices.push_back({x, 0.5f * std::sin(x / 15) * std::cos(z / 20), z});
        }
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            int i = r * (cells + 1) + c;
            triangles.insert(triangles.end(),
                             {i, i + cells + 1, i + 1, i + 1, i + cells + 1, i + cells + 2});
        }
    world.createObject("ground").add<fl::MeshCollider>().setMesh(vertices, triangles);
}

// One fixed step of a mission: the ground mesh and 21 car-sized boxes (the player's vehicle
// and 20 traffic cars) sliding to and fro on it, every box always on the mesh. The argument is
// the grid: 100 (2 m squares, 20,000 triangles) or 20 (10 m squares, 800 triangles).
void FixedStepGroundMeshAnd21Cars(benchmark::State& state) {
    fl::World world;
    auto& physics = world.add(std::make_unique<fl::PhysicsWorld>(world));
    buildGround(world, static_cast<int>(state.range(0)));
    std::vector<fl::RigidBody*> cars;
    for (int i = 0; i < 21; ++i) {
        auto& car = world.createObject("car" + std::to_string(i));
        car.setPosition({(i % 7) * 8.0f - 24, 1.5f, (i / 7) * 12.0f - 12});
        auto& body = car.add<fl::RigidBody>();
        body.mass = 1200;
        body.neverSleep = true;
        body.centerOfMassOffset = {0, -0.4f, 0};
        car.add<fl::BoxCollider>().size = {2, 1.5f, 4.5f};
        cars.push_back(&body);
    }
    int steps = 0;
    auto drive = [&] {
        // Each car turns round every 4 s, so they stay on the ground however long this runs.
        float speed = (steps / 200) % 2 ? -8.0f : 8.0f;
        for (size_t i = 0; i < cars.size(); ++i) {
            glm::vec3 v = cars[i]->velocity();
            cars[i]->setVelocity({v.x, v.y, i % 2 ? speed : -speed});
        }
        ++steps;
    };
    for (int i = 0; i < 100; ++i) { // settle onto the ground
        drive();
        physics.fixedStep(world, 0.02f);
    }
    for (auto _ : state) {
        drive();
        physics.fixedStep(world, 0.02f);
    }
}
BENCHMARK(FixedStepGroundMeshAnd21Cars)->Arg(100)->Arg(20)->Unit(benchmark::kMicrosecond);

// One fixed step of a mission's mix: the ground mesh (800 triangles), the player's vehicle with
// two trigger boxes riding on it (one listened to), 19 kinematic traffic cars driving round in
// circles (their box above their origin, as the traffic's is) and 15 coin triggers spinning where
// they stand.
void FixedStepTrafficAndSpinningCoins(benchmark::State& state) {
    fl::World world;
    auto& physics = world.add(std::make_unique<fl::PhysicsWorld>(world));
    buildGround(world, 20);
    auto& player = world.createObject("player");
    player.setPosition({0, 1.5f, 0});
    auto& body = player.add<fl::RigidBody>();
    body.mass = 8000;
    body.neverSleep = true;
    body.centerOfMassOffset = {0, 0.6f, 0};
    player.add<fl::BoxCollider>().size = {2.5f, 2.5f, 8};
    // As the game's: the outer box has a behaviour that hears what it enters, the inner none.
    struct Listener : fl::Behaviour {
        int heard = 0;
        void onZoneEntered(fl::SceneObject&) override { ++heard; }
    };
    for (float shrink : {1.1f, 0.8f}) {
        auto& zoneObj = world.createObject("zone", &player);
        auto& zone = zoneObj.add<fl::BoxCollider>();
        zone.size = glm::vec3(2.5f, 2.5f, 8) * shrink;
        zone.isTrigger = true;
        if (shrink > 1) zoneObj.add<Listener>();
    }
    std::vector<fl::SceneObject*> cars, coins;
    for (int i = 0; i < 19; ++i) {
        auto& car = world.createObject("car" + std::to_string(i));
        auto& b = car.add<fl::RigidBody>();
        b.mass = 1500;
        b.isKinematic = true;
        auto& box = car.add<fl::BoxCollider>();
        box.size = {1.8f, 1.4f, 4.4f};
        box.center = {0, 1, 0};
        cars.push_back(&car);
    }
    for (int i = 0; i < 15; ++i) {
        auto& coin = world.createObject("coin" + std::to_string(i));
        coin.setPosition({i * 12.0f - 84, 1.1f, 30});
        auto& box = coin.add<fl::BoxCollider>();
        box.size = glm::vec3(1.6f);
        box.isTrigger = true;
        coins.push_back(&coin);
    }
    int steps = 0;
    auto move = [&] {
        const float t = steps * 0.02f;
        for (size_t i = 0; i < cars.size(); ++i) {
            const float a = t * 0.2f + static_cast<float>(i) * 0.33f, r = 20 + 3.0f * (i % 5);
            cars[i]->setPose({r * std::cos(a), 0.3f, r * std::sin(a)},
                             glm::angleAxis(-a, glm::vec3(0, 1, 0)));
        }
        for (fl::SceneObject* coin : coins)
            coin->setRotation(glm::angleAxis(t * 2.1f, glm::vec3(0, 1, 0)));
        ++steps;
    };
    for (int i = 0; i < 100; ++i) {
        move();
        physics.fixedStep(world, 0.02f);
    }
    for (auto _ : state) {
        move();
        physics.fixedStep(world, 0.02f);
    }
}
BENCHMARK(FixedStepTrafficAndSpinningCoins)->Unit(benchmark::kMicrosecond);

// A wheel's suspension ray (1.5 m, down) on a level as the mission builds one: land as a height
// field, a winding road with its rails and a props mesh that each span the level, 20 traffic
// boxes, coins (triggers) and pedestrians. Argument 0 asks Bullet's own ray test, 1 the physics
// layer's (the one the vehicle kit uses), which finds the same hits.
void WheelRayOnALevel(benchmark::State& state) {
    fl::World world;
    auto& physics = world.add(std::make_unique<fl::PhysicsWorld>(world));
    const int rows = 118, cols = 45; // 8 m apart: 352 x 936 m
    std::vector<float> heights;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) heights.push_back(0.3f * std::sin(c * 0.7f + r * 0.3f));
    world.createObject("land").add<fl::HeightFieldCollider>().setHeights(rows, cols, heights, 8);
    auto roadX = [](float z) { return 176 + 60 * std::sin(z / 90); };
    for (float lift : {0.4f, 1.0f}) { // the road, then a rail along its edge
        std::vector<glm::vec3> v;
        std::vector<int> t;
        for (float z = 0; z <= 930; z += 3) {
            const float x = roadX(z) + (lift > 0.5f ? 4.2f : 0);
            const int b = static_cast<int>(v.size());
            const float w = lift > 0.5f ? 0.1f : 4;
            v.insert(v.end(), {{x - w, lift, z}, {x + w, lift, z}});
            if (b > 0) t.insert(t.end(), {b - 2, b, b - 1, b - 1, b, b + 1});
        }
        world.createObject(lift > 0.5f ? "rails" : "road").add<fl::MeshCollider>().setMesh(v, t);
    }
    std::vector<glm::vec3> pv;
    std::vector<int> pt;
    for (int k = 0; k < 150; ++k) { // boxes beside the road, 12 triangles each
        const float z = k * 6.2f, x = roadX(z) + (k % 2 ? 12 : -12), h = 3 + (k % 5) * 5;
        const int b = static_cast<int>(pv.size());
        for (int c = 0; c < 8; ++c)
            pv.push_back({x + (c & 1 ? 2 : -2), c & 2 ? h : 0, z + (c & 4 ? 2 : -2)});
        for (int f : {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                      2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7})
            pt.push_back(b + f);
    }
    world.createObject("props").add<fl::MeshCollider>().setMesh(pv, pt);
    for (int i = 0; i < 20; ++i) {
        auto& car = world.createObject("car");
        car.setPosition({roadX(i * 45.0f) + 2, 1.2f, i * 45.0f});
        car.add<fl::RigidBody>().isKinematic = true;
        car.add<fl::BoxCollider>().size = {2, 1.5f, 4.5f};
    }
    for (int i = 0; i < 25; ++i) {
        auto& coin = world.createObject("coin");
        coin.setPosition({roadX(i * 37.0f), 1, i * 37.0f});
        auto& box = coin.add<fl::BoxCollider>();
        box.isTrigger = true;
        box.size = {1.5f, 1.5f, 1.5f};
        world.createObject("pedestrian").add<fl::CapsuleCollider>();
    }
    world.frame(1 / 60.0f);
    physics.sync();
    const bool ours = state.range(0) == 1;
    int i = 0, hits = 0;
    for (auto _ : state) {
        const float z = 10 + (i % 1400) * 0.65f, x = roadX(z) + (i % 5) - 2;
        ++i;
        const btVector3 from(x, 1.9f, z), to(x, 0.2f, z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        if (ours)
            physics.rayTest(from, to, cb);
        else
            physics.bulletWorld().rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / std::max(i, 1);
}
BENCHMARK(WheelRayOnALevel)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace
