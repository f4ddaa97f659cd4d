#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

#include <benchmark/benchmark.h>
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

} // namespace
