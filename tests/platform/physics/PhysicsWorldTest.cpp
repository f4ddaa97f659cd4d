#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Schema.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/FrameTime.h"

#include <array>
#include <bit>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fl {
namespace {

using test::kDt;

struct Hit {
    std::string self, other;
    bool zone;
    uint64_t step; // physics steps done when it arrived
};

// Records the zone and contact hooks of its object; `react` runs after each.
class HitProbe : public Behaviour {
  public:
    std::vector<Hit>* hits = nullptr;
    PhysicsWorld* physics = nullptr;
    std::function<void(SceneObject& other)> react;

    void onZoneEntered(SceneObject& other) override { note(other, true); }
    void onContact(SceneObject& other) override { note(other, false); }

  private:
    void note(SceneObject& other, bool zone) {
        hits->push_back({object().name(), other.name(), zone, physics->stepCount()});
        if (react) react(other);
    }
};

// Calls `fn` in onFixedStep, before the physics step.
class StepHook : public Behaviour {
  public:
    std::function<void()> fn;
    void onFixedStep() override { fn(); }
};

// A world with the physics layer and helpers to build small scenes.
struct Sim {
    World world;
    PhysicsWorld& physics;
    std::vector<Hit> hits;

    Sim() : physics(world.add(std::make_unique<PhysicsWorld>(world))) { Log::setQuiet(true); }

    void run(float seconds) {
        int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) world.frame(kDt);
    }
    void runSteps(uint64_t steps) {
        uint64_t until = physics.stepCount() + steps;
        while (physics.stepCount() < until) world.frame(kDt);
    }

    // `pos` is local: world for a root, in the parent's frame for a child.
    SceneObject& object(const std::string& name, glm::vec3 pos, SceneObject* parent = nullptr) {
        SceneObject& o = world.createObject(name, parent);
        o.setLocalPosition(pos);
        return o;
    }
    SceneObject& staticBox(const std::string& name, glm::vec3 pos, glm::vec3 size,
                           bool trigger = false) {
        SceneObject& o = object(name, pos);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    // The usual floor: top face at y = 0.
    SceneObject& ground() { return staticBox("ground", {0, -0.5f, 0}, {40, 1, 40}); }
    SceneObject& box(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(1),
                     float mass = 1, bool kinematic = false) {
        SceneObject& o = object(name, pos);
        auto& b = o.add<RigidBody>();
        b.mass = mass;
        b.isKinematic = kinematic;
        o.add<BoxCollider>().size = size;
        return o;
    }
    HitProbe& probe(SceneObject& o) {
        auto& p = o.add<HitProbe>();
        p.hits = &hits;
        p.physics = &physics;
        return p;
    }
    StepHook& eachStep(std::function<void()> fn) {
        auto& h = world.createObject("hook").add<StepHook>();
        h.fn = std::move(fn);
        return h;
    }
    int count(const std::string& self, const std::string& other = "") const {
        int n = 0;
        for (auto& h : hits)
            if (h.self == self && (other.empty() || h.other == other)) ++n;
        return n;
    }
};

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- Bodies and poses -------------------------------------------------------------------------

TEST(PhysicsBodies, FallingBoxLandsOnGroundAndRestsWithItsPoseWrittenBack) {
    Sim sim;
    sim.ground();
    SceneObject& box = sim.box("box", {0, 3, 0});
    sim.run(0.5f);
    // Free fall, written back to the object while it flies.
    EXPECT_NEAR(box.position().y, 3 - 0.5f * 9.81f * 0.25f, 0.1f);
    sim.run(2.5f);
    expectNear(box.position(), {0, 0.5f, 0}, 0.02f);
    EXPECT_NEAR(glm::dot(box.up(), glm::vec3(0, 1, 0)), 1.0f, 1e-3f);
    EXPECT_LT(glm::length(box.get<RigidBody>().velocity()), 0.05f);
}

// Ground made of every static shape holds a box up at the right height.
TEST(PhysicsBodies, EveryKindOfGroundHoldsABoxUp) {
    struct Case {
        const char* name;
        std::function<void(Sim&)> build;
        float top; // expected resting height of the box's bottom face
    };
    auto quad = [](Sim& sim, glm::vec3 pos, glm::vec3 scale) {
        SceneObject& g = sim.object("ground", pos);
        g.setLocalScale(scale);
        g.add<MeshCollider>().setMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                                      {0, 1, 2, 0, 2, 3});
    };
    auto field = [](Sim& sim, glm::vec3 pos, float height) {
        SceneObject& g = sim.object("ground", pos);
        g.add<HeightFieldCollider>().setHeights(5, 5, std::vector<float>(25, height), 5.0f);
    };
    const Case cases[] = {
        {"box", [](Sim& sim) { sim.ground(); }, 0},
        {"mesh",
         [&](Sim& sim) {
             quad(sim, {0, 0, 0}, glm::vec3(1));
         },
         0},
        {"mesh raised and scaled",
         [&](Sim& sim) {
             quad(sim, {0, 1, 0}, glm::vec3(2));
         },
         1},
        {"height field",
         [&](Sim& sim) {
             field(sim, {-10, 0, -10}, 0);
         },
         0},
        {"height field of height 2, object raised 1",
         [&](Sim& sim) {
             field(sim, {-10, 1, -10}, 2);
         },
         3},
        {"sphere",
         [](Sim& sim) {
             sim.object("ground", {0, -50, 0}).add<SphereCollider>().radius = 50;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        c.build(sim);
        SceneObject& box = sim.box("box", {0, c.top + 2, 0});
        sim.run(3);
        EXPECT_NEAR(box.position().y, c.top + 0.5f, 0.03f);
    }
}

TEST(PhysicsBodies, KinematicBodyFollowsItsObjectAndPushesADynamicOne) {
    Sim sim;
    sim.ground();
    SceneObject& pusher = sim.box("pusher", {-3, 0.5f, 0}, {1, 1, 2}, 1, true);
    SceneObject& crate = sim.box("crate", {0, 0.5f, 0});
    sim.eachStep([&] { pusher.translate({2 * 0.02f, 0, 0}); });
    sim.run(3);
    // The pusher is exactly where its object was put; physics never moves it.
    EXPECT_NEAR(pusher.position().x, -3 + 2 * 0.02f * static_cast<float>(sim.physics.stepCount()),
                1e-3f);
    EXPECT_EQ(pusher.position().y, 0.5f);
    EXPECT_GT(crate.position().x, pusher.position().x + 0.9f);
    EXPECT_GT(crate.position().x, 1.5f);
}

// A kinematic body's velocity is the one Bullet derives from its moves, to the bit, however
// seldom it is read: each step, every third, once at the end, or after a sync that already
// placed it for the next step. The reference is a plain Bullet world moving the same body.
TEST(PhysicsBodies, AKinematicBodysVelocityIsBulletsWhenEverItIsRead) {
    auto poseAt = [](int step, glm::vec3& p, glm::quat& r) {
        const float t = 0.02f * static_cast<float>(step);
        p = {3 * t * t, 0.5f + 0.1f * t, std::sin(t)};
        r = glm::angleAxis(0.3f * t + 0.4f * t * t, glm::normalize(glm::vec3(0.2f, 1, 0.1f)));
    };
    auto bits = [](glm::vec3 v) { return std::bit_cast<std::array<uint32_t, 3>>(v); };
    struct Case {
        const char* name;
        int every;        // read after every n-th step (0: only after the last)
        bool syncedAhead; // the last read comes after sync() placed the body for the next step
    };
    for (Case c : {Case{"each step", 1, false}, Case{"every third", 3, false},
                   Case{"at the end", 0, false}, Case{"after a sync", 0, true}}) {
        SCOPED_TRACE(c.name);
        Sim sim;
        glm::vec3 p;
        glm::quat r;
        poseAt(0, p, r);
        SceneObject& car = sim.box("car", p, glm::vec3(1), 1, true);
        car.setRotation(r);
        auto& body = car.get<RigidBody>();
        sim.physics.sync();

        // The same moves in a plain world, a step ahead of the reads.
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld plain(&dispatcher, &broadphase, &solver, &config);
        btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
        btRigidBody ref(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &shape));
        ref.setCollisionFlags(ref.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        plain.addRigidBody(&ref);
        ref.forceActivationState(DISABLE_DEACTIVATION);
        auto placed = [&] {
            return bt::pose(car.position(), car.rotation()) *
                   btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 0));
        };
        ref.setCenterOfMassTransform(placed());

        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            poseAt(i, p, r);
            car.setPose(p, r);
            ref.setWorldTransform(placed());
            plain.stepSimulation(0.02f, 0);
            sim.runSteps(1);
            const bool read = c.every ? i % c.every == 0 : i == steps;
            if (!read) continue;
            if (c.syncedAhead) {
                poseAt(i + 1, p, r);
                car.setPose(p, r);
                sim.physics.sync();
            }
            SCOPED_TRACE(i);
            EXPECT_EQ(bits(body.velocity()), bits(bt::vec(ref.getLinearVelocity())));
            EXPECT_EQ(bits(body.angularVelocity()), bits(bt::vec(ref.getAngularVelocity())));
        }
        plain.removeRigidBody(&ref);
    }
}

// A velocity set between steps on a body just switched from kinematic to dynamic is the one it
// moves off with; the velocity of its kinematic steps does not replace it.
TEST(PhysicsBodies, AVelocitySetAsAKinematicBodyTurnsDynamicHolds) {
    Sim sim;
    SceneObject& box = sim.box("box", {0, 5, 0}, glm::vec3(1), 1, true);
    auto& body = box.get<RigidBody>();
    sim.physics.setGravity(glm::vec3(0));
    sim.eachStep([&] { box.translate({0.02f, 0, 0}); }); // 1 m/s while kinematic
    sim.runSteps(5);
    sim.eachStep([] {});
    sim.world.find("hook")->setActive(false);
    body.isKinematic = false;
    body.setVelocity({0, 0, -4});
    sim.runSteps(1);
    expectNear(body.velocity(), {0, 0, -4}, 1e-4f);
}

TEST(PhysicsBodies, KinematicSwitchStopsAndReleasesABody) {
    Sim sim;
    sim.ground();
    SceneObject& box = sim.box("box", {0, 5, 0});
    auto& body = box.get<RigidBody>();
    sim.run(0.3f);
    body.setKinematic(true);
    sim.run(0.1f);
    float held = box.position().y;
    sim.run(1);
    EXPECT_EQ(box.position().y, held);
    EXPECT_GT(held, 4);
    body.isKinematic = false; // the field works as well as the setter
    sim.run(2);
    EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
}

TEST(PhysicsBodies, CodeThatMovesADynamicBodyTeleportsIt) {
    Sim sim;
    sim.ground();
    SceneObject& box = sim.box("box", {0, 0.5f, 0});
    sim.run(3); // asleep by now
    box.setPosition({5, 3, 1});
    sim.run(0.1f);
    EXPECT_NEAR(box.position().x, 5, 1e-3f);
    EXPECT_LT(box.position().y, 3);
    sim.run(2);
    expectNear(box.position(), {5, 0.5f, 1}, 0.02f);
}

// A body's shape is the compound of the colliders on it and on its children, around its centre
// of mass: a tall box tipped 20 degrees topples, the same box with a low centre of mass rights
// itself, and in both cases the object's origin (not the centre of mass) is what is written back.
TEST(PhysicsBodies, CentreOfMassOffsetDecidesWhetherATippedBoxTopples) {
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "low centre of mass" : "centre of mass in the middle");
        Sim sim;
        sim.ground();
        SceneObject& box = sim.box("tall", {0, 1.64f, 0}, {1, 3, 1});
        box.setRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1)));
        if (low) box.get<RigidBody>().centerOfMassOffset = {0, -1.2f, 0};
        sim.run(4);
        if (low) {
            EXPECT_GT(box.up().y, 0.999f);
            EXPECT_NEAR(box.position().y, 1.5f, 0.03f);
        } else {
            EXPECT_LT(std::abs(box.up().y), 0.01f);
            EXPECT_NEAR(box.position().y, 0.5f, 0.03f);
        }
    }
}

TEST(PhysicsBodies, ForcesImpulsesVelocityAndDrag) {
    Sim sim;
    sim.physics.setGravity({0, 0, 0});
    SceneObject& o = sim.box("box", {0, 0, 0}, glm::vec3(1), 2);
    auto& body = o.get<RigidBody>();

    body.addForce({4, 0, 0}, ForceMode::Impulse); // kept for the first step: 4 N s / 2 kg
    sim.runSteps(1);
    expectNear(body.velocity(), {2, 0, 0}, 1e-5f);

    int pushes = 1;
    sim.eachStep([&] {
        if (pushes-- > 0) body.addForce({0, 100, 0}); // one step of 100 N on 2 kg
    });
    sim.runSteps(3);
    expectNear(body.velocity(), {2, 100.0f / 2 * 0.02f, 0}, 1e-4f);

    body.setVelocity({1, 2, 3});
    glm::vec3 from = o.position();
    sim.runSteps(50);
    expectNear(o.position() - from, {1, 2, 3}, 1e-3f);

    body.drag = 1;
    body.setVelocity({10, 0, 0});
    sim.runSteps(50);
    EXPECT_NEAR(body.velocity().x, 10 * std::pow(1 - 0.02f, 50.0f), 0.01f);

    body.setKinematic(true);
    sim.runSteps(1);
    body.setVelocity({5, 0, 0});
    body.addForce({0, 0, 5}, ForceMode::Impulse);
    glm::vec3 held = o.position();
    sim.runSteps(10);
    EXPECT_EQ(o.position(), held);
}

TEST(PhysicsBodies, RestingBodySleepsUnlessToldNeverTo) {
    for (bool never : {false, true}) {
        Sim sim;
        sim.ground();
        auto& body = sim.box("box", {0, 0.5f, 0}).get<RigidBody>();
        body.neverSleep = never;
        sim.run(4);
        EXPECT_EQ(body.sleeping(), !never);
    }
}

TEST(PhysicsBodies, TimeScaleSetsTheStepsPerSecond) {
    struct Case {
        float scale;
        uint64_t steps;
    };
    for (Case c : {Case{1, 50}, Case{0.5f, 25}, Case{2, 100}, Case{0, 0}}) {
        SCOPED_TRACE(c.scale);
        Sim sim;
        uint64_t fixedHooks = 0;
        sim.eachStep([&] { ++fixedHooks; });
        sim.world.setTimeScale(c.scale);
        sim.run(1);
        EXPECT_EQ(sim.physics.stepCount(), c.steps);
        EXPECT_EQ(fixedHooks, c.steps);
    }
}

// --- Trigger volumes ------------------------------------------------------------------------

// A mover shuttles along X through a trigger at the origin and back: each side hears of each
// entry once, in the step whose starting pose first overlaps. Overlap is |x| < 1 in every case.
TEST(PhysicsTriggers, PassingThroughAVolumeReportsEachEntryOnceToBothSides) {
    enum class Mover { Kinematic, Dynamic, BodyTriggerChild };
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> zone; // adds the volume's collider
        Mover mover;
        std::function<void(SceneObject&)> moverShape;
    };
    auto box1 = [](bool trigger) {
        return [trigger](SceneObject& o) {
            auto& c = o.add<BoxCollider>();
            c.isTrigger = trigger;
        };
    };
    auto sphere = [](SceneObject& o) {
        auto& c = o.add<SphereCollider>();
        c.radius = 0.5f;
        c.isTrigger = true;
    };
    auto capsule = [](SceneObject& o) {
        auto& c = o.add<CapsuleCollider>();
        c.radius = 0.5f;
        c.height = 3;
        c.isTrigger = true;
    };
    auto ball = [](SceneObject& o) { o.add<SphereCollider>().radius = 0.5f; };
    const Case cases[] = {
        {"box volume, kinematic box", box1(true), Mover::Kinematic, box1(false)},
        {"sphere volume, dynamic box", sphere, Mover::Dynamic, box1(false)},
        {"capsule volume, dynamic ball", capsule, Mover::Dynamic, ball},
        {"box volume, kinematic box trigger", box1(true), Mover::Kinematic, box1(true)},
        {"solid static box, trigger on a child of a body", box1(false), Mover::BodyTriggerChild,
         box1(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        sim.physics.setGravity({0, 0, 0});
        SceneObject& zone = sim.object("zone", {0, 0, 0});
        c.zone(zone);
        sim.probe(zone);

        SceneObject& mover = sim.object("mover", {-3.02f, 0, 0});
        auto& body = mover.add<RigidBody>();
        body.isKinematic = c.mover == Mover::Kinematic;
        SceneObject* side = &mover;
        if (c.mover == Mover::BodyTriggerChild) side = &sim.object("sensor", {0, 0, 0}, &mover);
        c.moverShape(*side);
        sim.probe(*side);

        // Two steps of 0.04 m, out to x = 3 and back to -3, twice over.
        std::vector<uint64_t> entries;
        float speed = 2;
        bool wasInside = false;
        sim.eachStep([&] {
            float x = mover.position().x;
            if (x > 3) speed = -2;
            if (x < -3) speed = 2;
            if (body.isKinematic)
                mover.translate({speed * 0.02f, 0, 0});
            else
                body.setVelocity({speed, 0, 0});
            // The pose this step starts from.
            bool inside = std::abs(mover.position().x) < 1;
            if (inside && !wasInside) entries.push_back(sim.physics.stepCount() + 1);
            wasInside = inside;
        });
        sim.runSteps(560);
        ASSERT_EQ(entries.size(), 4u);

        std::vector<uint64_t> zoneSide, moverSide;
        for (const Hit& h : sim.hits) {
            EXPECT_TRUE(h.zone);
            if (h.self == "zone") {
                EXPECT_EQ(h.other, side->name());
                zoneSide.push_back(h.step);
            } else {
                EXPECT_EQ(h.self, side->name());
                EXPECT_EQ(h.other, "zone");
                moverSide.push_back(h.step);
            }
        }
        EXPECT_EQ(zoneSide, entries);
        EXPECT_EQ(moverSide, entries);
    }
}

// Bounding boxes overlapping is not entering: a car-sized box sits off the sphere's surface along
// the diagonal, deep inside the sphere's bounds. At the small gaps Bullet already keeps a contact
// point (at a positive distance, inside its contact margin); that is still no entry.
TEST(PhysicsTriggers, OverlappingBoundsWithoutTouchingTheShapeIsNoEntry) {
    struct Case {
        float gap;
        bool pointInMargin; // what Bullet holds: the premise of the case
        bool enters;
    };
    for (Case c : {Case{0.1f, false, false}, Case{0.01f, true, false}, Case{0.003f, true, false},
                   Case{-0.05f, true, true}}) {
        SCOPED_TRACE(c.gap);
        Sim sim;
        SceneObject& zone = sim.object("zone", {0, 0, 0});
        auto& sphere = zone.add<SphereCollider>();
        sphere.radius = 1;
        sphere.isTrigger = true;
        sim.probe(zone);
        // Bullet rounds a box's corners by its 0.04 m margin.
        const float margin = 0.04f;
        float k = (1 + c.gap + margin) / std::sqrt(3.0f) + 1 - margin;
        SceneObject& box = sim.box("box", {k, k, k}, glm::vec3(2), 1, true);
        sim.probe(box);
        sim.run(0.5f);
        btDiscreteDynamicsWorld& bullet = sim.physics.bulletWorld();
        ASSERT_EQ(bullet.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs(), 1);
        ASSERT_EQ(bullet.getDispatcher()->getNumManifolds(), 1);
        EXPECT_EQ(bullet.getDispatcher()->getManifoldByIndexInternal(0)->getNumContacts() > 0,
                  c.pointInMargin);
        EXPECT_EQ(sim.count("zone"), c.enters ? 1 : 0);
        EXPECT_EQ(sim.count("box"), c.enters ? 1 : 0);
    }
}

// A pair that jitters about the surface (a resting or rattling body) does not report again and
// again; one that really separates does.
TEST(PhysicsTriggers, PairJitteringAtTheSurfaceStaysInside) {
    Sim sim;
    SceneObject& zone = sim.object("zone", {0, 0, 0});
    auto& sphere = zone.add<SphereCollider>();
    sphere.radius = 1;
    sphere.isTrigger = true;
    sim.probe(zone);
    SceneObject& box = sim.box("box", {5, 0, 0}, glm::vec3(2), 1, true);
    bool in = false;
    float away = 0; // 0: jitter at the surface; otherwise that far off
    sim.eachStep([&] {
        in = !in;
        box.setPosition({2 + (away > 0 ? away : in ? -0.01f : 0.005f), 0, 0});
    });
    sim.runSteps(40);
    EXPECT_EQ(sim.count("zone", "box"), 1);
    away = 0.5f;
    sim.runSteps(10);
    away = 0;
    sim.runSteps(10);
    EXPECT_EQ(sim.count("zone", "box"), 2);
    // Out of the simulation for one step is a separation too.
    box.setActive(false);
    sim.runSteps(1);
    box.setActive(true);
    sim.runSteps(4);
    EXPECT_EQ(sim.count("zone", "box"), 3);
}

// Two pairs begin in one step: the behaviours hear them in the order of their colliders, not in
// the order Bullet happened to find them (here the later pair's bounds met a step before).
TEST(PhysicsTriggers, PairsBeginningInOneStepArriveInTheOrderOfTheirColliders) {
    Sim sim;
    sim.probe(sim.staticBox("early zone", {10, 0, 0}, glm::vec3(1), true));
    SceneObject& late = sim.object("late zone", {0, 0, 0});
    auto& sphere = late.add<SphereCollider>();
    sphere.radius = 1;
    sphere.isTrigger = true;
    sim.probe(late);
    // A box by the sphere's bounds, short of the sphere itself; another one well away.
    const float k = (1 + 0.1f + 0.04f) / std::sqrt(3.0f) + 1 - 0.04f;
    SceneObject& near = sim.box("near", {k, k, k}, glm::vec3(2), 1, true);
    SceneObject& far = sim.box("far", {20, 0, 0}, glm::vec3(1), 1, true);
    sim.probe(near);
    sim.probe(far);
    sim.runSteps(3);
    ASSERT_EQ(sim.physics.bulletWorld().getDispatcher()->getNumManifolds(), 1);
    ASSERT_TRUE(sim.hits.empty());
    near.setPosition({1.5f, 0, 0});
    far.setPosition({10.5f, 0, 0});
    sim.runSteps(1);
    ASSERT_EQ(sim.hits.size(), 4u);
    std::vector<std::string> heard;
    for (const Hit& h : sim.hits) heard.push_back(h.self + "/" + h.other);
    EXPECT_EQ(heard, (std::vector<std::string>{"early zone/far", "far/early zone", "late zone/near",
                                               "near/late zone"}));
}

// A trigger pair that no behaviour on either side hears (a car through a zone with nothing on
// it but a spinner) is not searched for contacts; once a side has a listener it is, and the
// listener hears the pair begin.
TEST(PhysicsTriggers, ATriggerPairNobodyHearsIsSearchedOnceSomeoneListens) {
    struct Spinner : Behaviour {
        void onFrame() override {}
    };
    ClassRegistry::instance().add<Spinner>("PhysicsTestSpinner");
    Sim sim;
    SceneObject& zone = sim.staticBox("zone", {0, 0, 0}, glm::vec3(4), true);
    zone.add<Spinner>();
    SceneObject& car = sim.box("car", {0, 0, 0}, glm::vec3(1), 1, true);
    car.add<Spinner>();
    sim.runSteps(5);
    btDiscreteDynamicsWorld& bullet = sim.physics.bulletWorld();
    ASSERT_EQ(bullet.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs(), 1);
    EXPECT_EQ(bullet.getDispatcher()->getNumManifolds(), 0);
    sim.probe(zone);
    sim.runSteps(2);
    EXPECT_EQ(bullet.getDispatcher()->getNumManifolds(), 1);
    EXPECT_EQ(sim.count("zone", "car"), 1);
}

TEST(PhysicsTriggers, StaticThingsDoNotMeetEachOther) {
    Sim sim;
    sim.probe(sim.ground());
    sim.probe(sim.staticBox("volume", {0, 0, 0}, {2, 2, 2}, true));
    sim.probe(sim.staticBox("crate", {0, 0.5f, 0}, {1, 1, 1}));
    sim.probe(sim.box("lift", {3, 0.5f, 0}, glm::vec3(1), 1, true)); // kinematic on the ground
    sim.run(0.5f);
    EXPECT_TRUE(sim.hits.empty());
}

// --- Contacts -------------------------------------------------------------------------------

TEST(PhysicsContacts, RestingPairReportsOnceAndAgainAfterSeparating) {
    Sim sim;
    sim.probe(sim.ground());
    SceneObject& box = sim.box("box", {0, 0.6f, 0});
    sim.probe(box);
    sim.run(3); // lands, settles, falls asleep
    EXPECT_EQ(sim.count("ground", "box"), 1);
    EXPECT_EQ(sim.count("box", "ground"), 1);

    // A second box lands on the first: only the new pair reports.
    sim.probe(sim.box("top", {0, 1.7f, 0}));
    sim.run(2);
    EXPECT_EQ(sim.count("top", "box"), 1);
    EXPECT_EQ(sim.count("box", "top"), 1);
    EXPECT_EQ(sim.count("ground"), 1);
    EXPECT_EQ(sim.count("box", "ground"), 1);

    box.setPosition({5, 2, 0}); // lifted off and dropped: a new touch
    sim.run(2);
    EXPECT_EQ(sim.count("ground", "box"), 2);
    EXPECT_EQ(sim.count("box", "ground"), 2);
    for (const Hit& h : sim.hits) EXPECT_FALSE(h.zone);
}

// `other` is the object that carries the collider that touched: for a body made of child
// colliders, the child; the body's own object hears nothing of it.
TEST(PhysicsContacts, CompoundChildIsTheOtherSide) {
    Sim sim;
    sim.probe(sim.ground());
    SceneObject& cart = sim.object("cart", {0, 1.5f, 0});
    cart.add<RigidBody>();
    sim.probe(cart);
    SceneObject* wheels[2];
    for (int i = 0; i < 2; ++i) {
        wheels[i] = &sim.object(i ? "right" : "left", {i ? 1.0f : -1.0f, -0.5f, 0}, &cart);
        wheels[i]->add<BoxCollider>();
        sim.probe(*wheels[i]);
    }
    sim.run(3);
    for (const char* side : {"left", "right"}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(sim.count("ground", side), 1);
        EXPECT_EQ(sim.count(side, "ground"), 1);
    }
    EXPECT_EQ(sim.count("cart"), 0);
    // The children ride along with the body, written back through it.
    EXPECT_NEAR(cart.position().y, 1.0f, 0.02f);
    EXPECT_NEAR(wheels[1]->position().y, 0.5f, 0.02f);

    auto hit = sim.physics.raycast({1, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, wheels[1]);
    EXPECT_NEAR(hit->distance, 4, 0.02f);
}

// A trigger riding on a body never meets that body's own colliders, only the world around.
TEST(PhysicsContacts, TriggerOnABodyIgnoresItsOwnBody) {
    Sim sim;
    sim.probe(sim.ground());
    SceneObject& truck = sim.box("truck", {0, 0.6f, 0}, {2, 1, 4});
    sim.probe(truck);
    SceneObject& sensor = sim.object("sensor", {0, 0, 0}, &truck);
    auto& zone = sensor.add<BoxCollider>();
    zone.size = {2.2f, 1.2f, 4.2f}; // wraps the truck and reaches below its wheels
    zone.isTrigger = true;
    sim.probe(sensor);
    sim.run(2);
    EXPECT_EQ(sim.hits.size(), 4u);
    EXPECT_EQ(sim.count("truck", "ground"), 1);
    EXPECT_EQ(sim.count("ground", "truck"), 1);
    EXPECT_EQ(sim.count("sensor", "ground"), 1);
    EXPECT_EQ(sim.count("ground", "sensor"), 1);
    EXPECT_NEAR(truck.position().y, 0.5f, 0.02f); // the trigger holds nothing up
}

// What the game does from its hooks: destroy the other object, itself, or replace the scene
// outright, while other pairs of the same step wait for their turn.
TEST(PhysicsContacts, DestroyingFromInsideOnContactLeavesTheRestOfTheDispatchWorking) {
    Sim sim;
    SceneObject& ground = sim.ground();
    sim.probe(ground);
    SceneObject* boxes[3];
    for (int i = 0; i < 3; ++i) {
        boxes[i] = &sim.box("box" + std::to_string(i), {i * 3.0f, 0.55f, 0});
        sim.probe(*boxes[i]);
    }
    // box0 takes the ground and itself with it.
    boxes[0]->get<HitProbe>().react = [&](SceneObject& other) {
        sim.world.destroy(other);
        sim.world.destroy(*boxes[0]);
    };
    sim.run(0.5f);
    EXPECT_EQ(sim.count("ground"), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sim.count("box" + std::to_string(i), "ground"), 1);
    EXPECT_EQ(sim.world.find("ground"), nullptr);
    EXPECT_EQ(sim.world.find("box0"), nullptr);
    float before = boxes[1]->position().y;
    sim.run(0.5f); // nothing under them now
    EXPECT_LT(boxes[1]->position().y, before - 0.5f);
    EXPECT_LT(boxes[2]->position().y, before - 0.5f);
}

TEST(PhysicsContacts, ReplacingTheSceneFromInsideOnContactIsRefusedAndTheBatchGoesOn) {
    Log::setQuiet(true);
    Log::clear();
    Sim sim;
    sim.world.replaceScene("first", [&] {
        sim.probe(sim.ground());
        for (int i = 0; i < 3; ++i)
            sim.probe(sim.box("box" + std::to_string(i), {i * 3.0f, 0.55f, 0}));
    });
    bool tried = false;
    sim.world.find("ground")->get<HitProbe>().react = [&](SceneObject&) {
        if (tried) return;
        tried = true;
        sim.world.replaceScene("second", [&] {
            sim.ground();
            sim.box("fresh", {0, 2, 0});
        });
    };
    sim.run(0.5f);
    ASSERT_TRUE(tried);
    // The switch goes through the scene manager instead; this batch reaches every pair.
    EXPECT_TRUE(Log::contains("ask the SceneManager"));
    EXPECT_EQ(sim.world.sceneName(), "first");
    EXPECT_EQ(sim.world.find("fresh"), nullptr);
    EXPECT_EQ(sim.count("ground"), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sim.count("box" + std::to_string(i), "ground"), 1);
}

// --- Activation, changes, destruction -------------------------------------------------------

TEST(PhysicsActivation, InactiveObjectsAreOutOfTheSimulation) {
    Sim sim;
    sim.probe(sim.ground());
    SceneObject& box = sim.box("box", {0, 3, 0});
    sim.probe(box);
    SceneObject& volume = sim.staticBox("volume", {5, 0.5f, 0}, {2, 2, 2}, true);
    sim.probe(volume);
    SceneObject& visitor = sim.box("visitor", {5, 3, 0});
    sim.probe(visitor);
    box.setActive(false);
    volume.setActive(false);
    sim.run(2);
    EXPECT_EQ(box.position(), glm::vec3(0, 3, 0)); // not simulated
    EXPECT_EQ(sim.count("box"), 0);
    EXPECT_EQ(sim.count("volume"), 0);
    EXPECT_EQ(sim.count("visitor", "volume"), 0);
    EXPECT_EQ(sim.count("visitor", "ground"), 1);
    auto hit = sim.physics.raycast({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "ground");

    box.setActive(true);
    sim.run(2);
    EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
    EXPECT_EQ(sim.count("box", "ground"), 1);

    // The ground switched off under a resting box: it falls.
    sim.world.find("ground")->setActive(false);
    sim.run(0.5f);
    EXPECT_LT(box.position().y, -0.5f);
}

// A body asleep on the ground wakes and falls however the ground leaves from under it, also
// many steps after it fell asleep.
TEST(PhysicsActivation, ASleepingBodyFallsWhenItsGroundMovesOrGoes) {
    const std::vector<std::pair<const char*, std::function<void(SceneObject&)>>> ways = {
        {"moved down",
         [](SceneObject& g) {
             g.setPosition({0, -3, 0});
         }},
        {"moved aside",
         [](SceneObject& g) {
             g.setPosition({45, -0.5f, 0});
         }},
        {"deactivated", [](SceneObject& g) { g.setActive(false); }},
        {"collider off", [](SceneObject& g) { g.get<BoxCollider>().setEnabled(false); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        Sim sim;
        SceneObject& ground = sim.ground();
        SceneObject& box = sim.box("box", {0, 0.5f, 0});
        sim.run(4);
        ASSERT_TRUE(box.get<RigidBody>().sleeping());
        leave(ground);
        sim.run(0.5f);
        EXPECT_LT(box.position().y, -0.3f);
    }
}

TEST(PhysicsActivation, ChangesToCollidersArePickedUpBeforeTheNextStep) {
    Sim sim;
    SceneObject& ground = sim.ground();
    SceneObject& box = sim.box("box", {0, 0.5f, 0});
    sim.run(1);
    box.get<BoxCollider>().size = {1, 2, 1};
    sim.run(2);
    EXPECT_NEAR(box.position().y, 1.0f, 0.03f);

    ground.setPosition({0, 0.5f, 0}); // static collider moved by code
    sim.run(2);
    EXPECT_NEAR(box.position().y, 2.0f, 0.03f);

    ground.get<BoxCollider>().setEnabled(false);
    sim.run(0.5f);
    EXPECT_LT(box.position().y, 1.5f);
}

// A prop on a moving body, detached from it, stays behind as a static collider.
TEST(PhysicsActivation, ColliderDetachedFromItsBodyStaysBehind) {
    Sim sim;
    SceneObject& truck = sim.box("truck", {0, 0.5f, 0}, {2, 1, 4}, 1, true);
    SceneObject& prop = sim.object("prop", {0, 1, 0}, &truck);
    prop.add<BoxCollider>().size = {0.5f, 1, 0.5f};
    sim.eachStep([&] { truck.translate({0, 0, 0.1f}); });
    sim.run(0.5f);
    glm::vec3 dropped = prop.position();
    prop.setParent(nullptr);
    sim.run(1);
    EXPECT_GT(truck.position().z, dropped.z + 4);
    auto there = sim.physics.raycast(dropped + glm::vec3(0, 5, 0), {0, -1, 0}, 10);
    ASSERT_TRUE(there);
    EXPECT_EQ(there->object, &prop);
    EXPECT_NEAR(there->point.y, dropped.y + 0.5f, 1e-3f);
    // The truck's shape no longer has it.
    auto onTruck = sim.physics.raycast(truck.position() + glm::vec3(0, 5, 0), {0, -1, 0}, 10);
    ASSERT_TRUE(onTruck);
    EXPECT_EQ(onTruck->object, &truck);
    EXPECT_NEAR(onTruck->point.y, 1.0f, 1e-3f);
}

// Which body a collider is part of is found again whenever the hierarchy changes: a body added
// above a static collider takes it in, and a collider moved away from a body leaves it.
TEST(PhysicsActivation, ACollidersBodyFollowsBodiesAddedAndParentsChanged) {
    Sim sim;
    sim.ground();
    SceneObject& cart = sim.object("cart", {0, 3, 0});
    SceneObject& crate = sim.object("crate", {0, 0, 0}, &cart);
    crate.add<BoxCollider>().size = {1, 1, 1};
    sim.run(1);
    EXPECT_EQ(cart.position(), glm::vec3(0, 3, 0)); // a static collider hangs in the air
    EXPECT_EQ(crate.get<BoxCollider>().body(), nullptr);

    auto& body = cart.add<RigidBody>();
    sim.run(2);
    EXPECT_EQ(crate.get<BoxCollider>().body(), &body);
    EXPECT_NEAR(cart.position().y, 0.5f, 0.03f);

    SceneObject& shelf = sim.object("shelf", {6, 4, 0});
    crate.setParent(&shelf, false);
    sim.run(0.5f);
    EXPECT_EQ(crate.get<BoxCollider>().body(), nullptr);
    auto hit = sim.physics.raycast({6, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &crate);
    EXPECT_NEAR(hit->point.y, 4.5f, 1e-3f);

    // Switched off while still for a long time, then on again: it is back where it stands.
    shelf.setActive(false);
    sim.run(1);
    EXPECT_FALSE(crate.get<BoxCollider>().inSimulation());
    shelf.setPosition({6, 2, 0});
    shelf.setActive(true);
    sim.run(0.1f);
    hit = sim.physics.raycast({6, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &crate);
    EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
}

// A still collider is not looked at again until something up its parents changes; each kind of
// change is picked up before the next step.
TEST(PhysicsActivation, AStillColliderFollowsEveryChangeUpItsParents) {
    Sim sim;
    SceneObject& site = sim.object("site", {0, 0, 0});
    SceneObject& stand = sim.object("stand", {0, 2, 0}, &site);
    SceneObject& block = sim.object("block", {0, 0, 0}, &stand);
    block.add<BoxCollider>().size = {1, 1, 1};
    SceneObject& elsewhere = sim.object("elsewhere", {0, 1, 30});
    struct Case {
        const char* change;
        std::function<void()> apply;
        glm::vec3 top; // where a ray from above meets the block
    } cases[] = {
        {"nothing", [] {}, {0, 2.5f, 0}},
        {"the site moves",
         [&] {
             site.setPosition({10, 0, 0});
         },
         {10, 2.5f, 0}},
        {"the stand rises",
         [&] {
             stand.setLocalPosition({0, 4, 0});
         },
         {10, 4.5f, 0}},
        {"the stand doubles",
         [&] {
             stand.setLocalScale({2, 2, 2});
         },
         {10, 5, 0}},
        {"the site turns",
         [&] {
             site.setEulerAngles({0, 90, 0});
         },
         {10, 5, 0}},
        {"the block slides",
         [&] {
             block.setLocalPosition({0, 0, 2});
         },
         {14, 5, 0}},
        {"the stand moves house", [&] { stand.setParent(&elsewhere, false); }, {0, 6, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        sim.run(0.1f);
        auto hit = sim.physics.raycast(c.top + glm::vec3(0, 10, 0), {0, -1, 0}, 20);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object, &block);
        EXPECT_NEAR(hit->point.y, c.top.y, 1e-3f);
    }
}

TEST(PhysicsActivation, TemplatesStayOutAndInstancesSimulate) {
    registerPhysicsTypes();
    Sim sim;
    sim.ground();
    SceneObject& tpl = sim.world.createTemplate("crate");
    tpl.setPosition({0, 4, 0});
    tpl.add<RigidBody>().mass = 3;
    tpl.add<BoxCollider>().size = {2, 2, 2};
    sim.run(1);
    EXPECT_EQ(tpl.position(), glm::vec3(0, 4, 0));
    auto hit = sim.physics.raycast({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "ground");

    SceneObject& copy = sim.world.instantiate(tpl, {3, 4, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy.get<RigidBody>().mass, 3);
    sim.run(2);
    EXPECT_NEAR(copy.position().y, 1.0f, 0.03f);
}

TEST(PhysicsActivation, ComponentsAttachedBeforeThePhysicsLayerAreTakenIn) {
    World world;
    SceneObject& ground = world.createObject("ground");
    ground.setPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {10, 1, 10};
    SceneObject& box = world.createObject("box");
    box.setPosition({0, 2, 0});
    box.add<RigidBody>();
    box.add<BoxCollider>();
    for (int i = 0; i < 30; ++i) world.frame(kDt); // no physics layer: nothing moves
    EXPECT_EQ(box.position().y, 2);
    world.add(std::make_unique<PhysicsWorld>(world));
    for (int i = 0; i < 180; ++i) world.frame(kDt);
    EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
}

TEST(PhysicsActivation, BadShapeDataIsLoggedOnceAndBuildsNothing) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> add;
        const char* message;
    };
    const Case cases[] = {
        {"index out of range",
         [](SceneObject& o) {
             o.add<MeshCollider>().setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 5});
         },
         "error: MeshCollider on \"bad\": triangle index 5 is out of range (3 vertices)"},
        {"not triangles",
         [](SceneObject& o) {
             o.add<MeshCollider>().setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1});
         },
         "error: MeshCollider on \"bad\": 2 triangle indices; a mesh needs three per triangle"},
        {"height count",
         [](SceneObject& o) {
             o.add<HeightFieldCollider>().setHeights(3, 5, std::vector<float>(12, 0), 1);
         },
         "error: HeightFieldCollider on \"bad\": 12 heights for 3 rows x 5 columns (needs 15)"},
        {"capsule axis", [](SceneObject& o) { o.add<CapsuleCollider>().axis = 3; },
         "error: CapsuleCollider on \"bad\": axis 3 is not 0 (X), 1 (Y) or 2 (Z)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        Sim sim;
        c.add(sim.object("bad", {0, 0, 0}));
        SceneObject& box = sim.box("box", {0.2f, 0.5f, 0.2f});
        sim.run(1);
        int lines = 0;
        for (auto& l : Log::lines())
            if (l.rfind(c.message, 0) == 0) ++lines;
        EXPECT_EQ(lines, 1);
        EXPECT_LT(box.position().y, 0); // nothing there to land on
    }
}

// --- Queries and determinism ----------------------------------------------------------------

TEST(PhysicsQueries, RaycastFindsTheNearestColliderAlongTheRay) {
    Sim sim;
    SceneObject& ground = sim.ground();
    SceneObject& volume = sim.staticBox("volume", {1, 2, 2}, {2, 2, 2}, true);
    // A van (a body of two boxes, the rack a child object) and a sign with a plate below it,
    // both over the ground.
    SceneObject& van = sim.box("van", {10, 1, 0}, {2, 2, 4}, 1, true);
    SceneObject& rack = sim.object("rack", {0, 1.25f, 0}, &van);
    rack.add<BoxCollider>().size = {2, 0.5f, 2};
    SceneObject& sign = sim.staticBox("sign", {-10, 6, 0}, {2, 1, 1});
    SceneObject& plate = sim.object("plate", {0, -2, 0}, &sign);
    plate.add<BoxCollider>().size = {2, 1, 1};
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float maxDistance;
        bool triggers;
        SceneObject* object;
        float distance;
        SceneObject* passThrough = nullptr;
    };
    const Case cases[] = {
        {"straight down", {1, 10, 2}, {0, -1, 0}, 100, false, &ground, 10},
        {"unnormalised direction", {1, 10, 2}, {0, -5, 0}, 100, false, &ground, 10},
        {"trigger when asked", {1, 10, 2}, {0, -1, 0}, 100, true, &volume, 7},
        {"too short", {1, 10, 2}, {0, -1, 0}, 9.9f, false, nullptr, 0},
        {"away from everything", {1, 10, 2}, {0, 1, 0}, 100, false, nullptr, 0},
        {"no direction", {1, 10, 2}, {0, 0, 0}, 100, false, nullptr, 0},
        {"slanted", {-3, 4, 0}, {3, -4, 0}, 100, false, &ground, 5},
        {"onto the van's rack", {10, 10, 0}, {0, -1, 0}, 100, false, &rack, 7.5f},
        {"through the van", {10, 10, 0}, {0, -1, 0}, 100, false, &ground, 10, &van},
        {"through something else", {10, 10, 0}, {0, -1, 0}, 100, false, &rack, 7.5f, &sign},
        {"through sign and plate", {-10, 10, 0}, {0, -1, 0}, 100, false, &ground, 10, &sign},
        {"past the plate alone", {-10, 5, 0}, {0, -1, 0}, 100, false, &ground, 5, &plate},
    };
    sim.run(0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit =
            sim.physics.raycast(c.origin, c.direction, c.maxDistance, c.triggers, c.passThrough);
        if (!c.object) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object, c.object);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        expectNear(hit->point, c.origin + glm::normalize(c.direction) * c.distance, 1e-3f);
        expectNear(hit->normal, {0, 1, 0}, 1e-4f);
    }
}

// Heights are laid out row by row, columns along X and rows along Z from the object's origin.
TEST(PhysicsQueries, HeightFieldHeightsAreWhereTheyAreSaid) {
    Sim sim;
    SceneObject& hills = sim.object("hills", {10, 1, 5});
    const int rows = 4, cols = 6;
    std::vector<float> heights;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) heights.push_back(c * 1.0f + r * 0.25f);
    hills.add<HeightFieldCollider>().setHeights(rows, cols, heights, 2.0f);
    sim.physics.sync();
    // The heights make one plane, so any point inside the grid has an exact height.
    for (float r : {0.5f, 1.0f, 1.7f, 2.5f})
        for (float c : {0.3f, 1.0f, 2.5f, 4.0f, 4.6f}) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            glm::vec3 at{10 + c * 2.0f, 20, 5 + r * 2.0f};
            auto hit = sim.physics.raycast(at, {0, -1, 0}, 40);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->object, &hills);
            EXPECT_NEAR(hit->point.y, 1 + c * 1.0f + r * 0.25f, 1e-3f);
        }
    EXPECT_FALSE(sim.physics.raycast({9, 20, 6}, {0, -1, 0}, 40));   // before column 0
    EXPECT_FALSE(sim.physics.raycast({12, 20, 12}, {0, -1, 0}, 40)); // past the last row
}

// The world's own ray test searches meshes through their triangle grid: it must find what
// Bullet's finds, to the bit, for short rays and long ones, on and beside the mesh, and where a
// ray meets two triangles at the very same distance (overlapping road pieces, a shared edge):
// then the first in the mesh's tree wins, as in Bullet's search.
TEST(PhysicsQueries, RayTestFindsWhatBulletsFindsToTheBit) {
    Sim sim;
    // A sheet of 48 x 48 quads a metre wide, lifted (not turned, so that a ray can run exactly
    // down its edges), over a height field, with a box standing on it. Its west half is a sloping
    // plane, its east half bumpy; a second layer of triangles, split along the other diagonal, lies
    // over the first, as where roads overlap.
    const int n = 48;
    std::vector<glm::vec3> v;
    std::vector<int> t;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float px = x - n / 2.0f, pz = z - n / 2.0f;
            const float bumps =
                0.3f * std::sin(x * 0.7f) * std::cos(z * 0.45f) + 0.05f * ((x * 7 + z * 3) % 5);
            v.push_back({px, px < 0 ? 0.13f * px + 0.07f * pz : bumps, pz});
        }
    for (int layer = 0; layer < 2; ++layer)
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                if (layer == 0)
                    t.insert(t.end(), {a, c, b, b, c, d});
                else
                    t.insert(t.end(), {a, c, d, a, d, b});
            }
    SceneObject& sheet = sim.object("sheet", {3, 1, -2});
    sheet.add<MeshCollider>().setMesh(v, t);
    sim.object("land", {-60, 0.5f, -60})
        .add<HeightFieldCollider>()
        .setHeights(16, 16, std::vector<float>(256, 0.25f), 4);
    sim.staticBox("box", {3, 2, -2}, {1, 2, 1});
    // Two boxes in one place, and two copies of a small bumpy mesh: a ray meets both of a pair
    // at the very same distance, and which one it reports is up to the order of the search.
    sim.staticBox("twin box", {40, 1, 30}, {4, 2, 4});
    sim.staticBox("twin box", {40, 1, 30}, {4, 2, 4});
    std::vector<glm::vec3> pv;
    std::vector<int> pt;
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x) pv.push_back({x - 2.0f, 0.2f * ((x * 3 + z) % 4), z - 2.0f});
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            const int a = z * 5 + x;
            pt.insert(pt.end(), {a, a + 5, a + 1, a + 1, a + 5, a + 6});
        }
    for (int k = 0; k < 2; ++k)
        sim.object("twin patch", {40, 0, -30}).add<MeshCollider>().setMesh(pv, pt);
    sim.staticBox("twin box", {40, 1, 60}, {4, 2, 4});
    sim.run(0.1f);
    // The second of this pair joins after the first has settled in the broadphase, so the two
    // come in the other order.
    sim.staticBox("late twin box", {40, 1, 60}, {4, 2, 4});
    sim.physics.sync();

    btCollisionWorld& bullet = sim.physics.bulletWorld();
    auto same = [&](const btVector3& from, const btVector3& to) {
        btCollisionWorld::ClosestRayResultCallback ours(from, to), theirs(from, to);
        sim.physics.rayTest(from, to, ours);
        bullet.rayTest(from, to, theirs);
        if (ours.hasHit() != theirs.hasHit()) return false;
        if (!ours.hasHit()) return true;
        auto bits = [](const btVector3& p) {
            return std::array{std::bit_cast<uint32_t>(p.x()), std::bit_cast<uint32_t>(p.y()),
                              std::bit_cast<uint32_t>(p.z())};
        };
        return ours.m_collisionObject == theirs.m_collisionObject &&
               std::bit_cast<uint32_t>(ours.m_closestHitFraction) ==
                   std::bit_cast<uint32_t>(theirs.m_closestHitFraction) &&
               bits(ours.m_hitPointWorld) == bits(theirs.m_hitPointWorld) &&
               bits(ours.m_hitNormalWorld) == bits(theirs.m_hitNormalWorld);
    };
    auto onSheetPoint = [](float x, float y, float z) { return glm::vec3(3 + x, 1 + y, -2 + z); };
    auto onSheet = [&](float x, float y, float z) { return bt::vec(onSheetPoint(x, y, z)); };
    struct Case {
        const char* name;
        std::function<std::pair<btVector3, btVector3>(int)> ray;
    } cases[] = {
        {"a wheel's drop, anywhere",
         [&](int i) {
             const float x = std::fmod(i * 0.6180339f, 1.0f) * n - n / 2.0f;
             const float z = std::fmod(i * 0.4142135f, 1.0f) * n - n / 2.0f;
             return std::pair{onSheet(x, 1.2f, z), onSheet(x, -0.6f, z)};
         }},
        {"down the shared edges and corners",
         [&](int i) {
             const float x = static_cast<float>(i % n) - n / 2.0f,
                         z = static_cast<float>((i / 2) % n) - n / 2.0f + (i % 2) * 0.5f;
             return std::pair{onSheet(x, 1, z), onSheet(x, -1, z)};
         }},
        {"down the diagonals",
         [&](int i) {
             const float s = std::fmod(i * 0.37f, 1.0f);
             const float x = (i % n) - n / 2.0f + s, z = ((i * 5) % n) - n / 2.0f + s;
             return std::pair{onSheet(x, 1, z), onSheet(x, -1, z)};
         }},
        {"slanted, a few metres",
         [&](int i) {
             const float x = (i % 40) - 20.0f, z = ((i * 7) % 40) - 20.0f;
             return std::pair{onSheet(x, 2, z), onSheet(x + 2.5f, -1, z - 1.5f)};
         }},
        {"across the whole sheet",
         [&](int i) {
             return std::pair{onSheet(-30, 0.1f * (i % 9), -20 + i * 0.7f),
                              onSheet(30, -0.1f * (i % 7), 20 - i * 0.3f)};
         }},
        {"beside the sheet, onto the land",
         [&](int i) {
             const btVector3 at(-55.5f + (i % 17), 5, -55.5f + (i % 13));
             return std::pair{at, at - btVector3(0, 10, 0)};
         }},
        {"onto two things in one place",
         [&](int i) {
             const btVector3 at = btVector3(40, 4,
                                            i % 3 == 0   ? 30
                                            : i % 3 == 1 ? -30
                                                         : 60) +
                                  btVector3(std::fmod(i * 0.618f, 1.0f) * 3.8f - 1.9f, 0,
                                            std::fmod(i * 0.414f, 1.0f) * 3.8f - 1.9f);
             return std::pair{at, at - btVector3(0, 6, 0)};
         }},
        {"upwards from below",
         [&](int i) {
             return std::pair{onSheet(i % 20 - 10.0f, -2, i % 11 - 5.0f),
                              onSheet(i % 20 - 10.0f, 3, i % 11 - 5.0f)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int differ = 0, hits = 0;
        for (int i = 0; i < 600; ++i) {
            auto [from, to] = c.ray(i);
            differ += !same(from, to);
            btCollisionWorld::ClosestRayResultCallback probe(from, to);
            bullet.rayTest(from, to, probe);
            hits += probe.hasHit();
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(hits, 0) << "rays that meet nothing prove nothing";
    }
    // A body on the move (its broadphase box lags its shape by a step) and a car driven by
    // code, with rays through and beside them every step.
    SceneObject& falling = sim.box("falling", onSheetPoint(2, 6, 1), {1, 1, 1}, 5);
    SceneObject& car = sim.box("car", onSheetPoint(-6, 1.2f, -3), {2, 1.4f, 4}, 1, true);
    int differ = 0, hits = 0;
    for (int step = 0; step < 60; ++step) {
        car.translate({0.3f, 0, 0.1f});
        sim.runSteps(1);
        for (const SceneObject* o : {&falling, &car})
            for (int k = 0; k < 9; ++k) {
                const btVector3 at =
                    bt::vec(o->position()) + btVector3((k % 3 - 1) * 0.45f, 2, (k / 3 - 1) * 0.45f);
                differ += !same(at, at - btVector3(0, 4, 0));
                btCollisionWorld::ClosestRayResultCallback probe(at, at - btVector3(0, 4, 0));
                bullet.rayTest(at, at - btVector3(0, 4, 0), probe);
                hits += probe.hasHit() &&
                        (probe.m_collisionObject == &falling.get<RigidBody>().bulletBody() ||
                         probe.m_collisionObject == &car.get<RigidBody>().bulletBody());
            }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(hits, 0);

    // A mesh replaced in place is searched as it is now.
    for (glm::vec3& p : v) p.y += 0.5f;
    sheet.get<MeshCollider>().setMesh(v, t);
    sim.physics.sync();
    differ = 0;
    for (int i = 0; i < 200; ++i)
        differ += !same(onSheet(i % 40 - 20.0f, 2, (i * 3) % 40 - 20.0f),
                        onSheet(i % 40 - 20.0f, -1, (i * 3) % 40 - 20.0f));
    EXPECT_EQ(differ, 0);
}

struct Snapshot {
    std::vector<uint32_t> bits;
    uint64_t events = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot runPile() {
    Sim sim;
    sim.ground();
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 12; ++i) {
        SceneObject& b =
            sim.box("b" + std::to_string(i), {(i % 3) * 0.7f - 0.7f, 1 + i * 1.1f, (i % 2) * 0.4f},
                    {1, 0.6f, 1.4f}, 1 + i * 0.1f);
        b.setRotation(quatFromEuler({i * 7.0f, i * 13.0f, i * 3.0f}));
        sim.probe(b);
        boxes.push_back(&b);
    }
    SceneObject& sweeper = sim.box("sweeper", {-6, 0.5f, 0}, {1, 1, 4}, 1, true);
    sim.eachStep([&] { sweeper.translate({0.03f, 0, 0}); });
    sim.run(5);
    Snapshot s;
    for (SceneObject* b : boxes) {
        glm::vec3 p = b->position();
        glm::quat q = b->rotation();
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
            s.bits.push_back(std::bit_cast<uint32_t>(f));
    }
    s.events = sim.hits.size();
    return s;
}

TEST(PhysicsQueries, SameRunTwiceGivesBitIdenticalPoses) {
    Snapshot first = runPile();
    Snapshot second = runPile();
    EXPECT_GT(first.events, 12u);
    EXPECT_TRUE(first == second);
}

} // namespace
} // namespace fl
