// The contact tracker on its own: pair ids in, touches and events out, no Bullet.
#include "platform/physics/ContactTracker.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fl {
namespace {

constexpr double kStep = 0.02;

// One step in which the given pairs are seen: {a, b, penetrating}. Returns the pairs that began.
struct Seen {
    uint32_t a, b;
    bool penetrating;
};
std::vector<std::pair<uint32_t, uint32_t>> step(ContactTracker& t, std::vector<Seen> seen) {
    std::vector<std::pair<uint32_t, uint32_t>> began;
    t.beginStep(kStep);
    for (const Seen& s : seen)
        if (t.observe(s.a, s.b, s.penetrating)) began.emplace_back(s.a, s.b);
    t.endStep();
    return began;
}

TEST(ContactTracker, APairBeginsOnceWhenItPenetratesAndEitherOrderIsTheSamePair) {
    ContactTracker t;
    EXPECT_TRUE(step(t, {{1, 2, false}}).empty()); // inside the margin only: not yet
    EXPECT_FALSE(t.touching(1, 2));
    // Seen twice in one step (two manifolds of a compound), and the other way round.
    auto began = step(t, {{1, 2, true}, {2, 1, true}});
    ASSERT_EQ(began.size(), 1u);
    EXPECT_TRUE(t.touching(2, 1));
    // Touching goes on with margin points alone; nothing begins again.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(step(t, {{2, 1, false}}).empty());
    EXPECT_TRUE(t.touching(1, 2));
    EXPECT_EQ(t.touchingCount(), 1u);
}

TEST(ContactTracker, AGapShorterThanTheGraceIsOneTouchALongerOneEndsIt) {
    struct Row {
        int apartSteps;
        bool beginsAgain;
    } rows[] = {
        {1, false},
        {4, false}, // 0.08 s apart
        {5, true},  // 0.10 s: the grace is over
        {12, true},
    };
    for (const Row& r : rows) {
        ContactTracker t;
        ASSERT_EQ(step(t, {{7, 9, true}}).size(), 1u);
        for (int i = 0; i < r.apartSteps; ++i) step(t, {});
        EXPECT_EQ(t.touching(7, 9), !r.beginsAgain) << r.apartSteps;
        EXPECT_EQ(step(t, {{7, 9, true}}).size(), r.beginsAgain ? 1u : 0u) << r.apartSteps;
    }
}

TEST(ContactTracker, PairsAreIndependentAndANewIdIsANewPair) {
    ContactTracker t;
    EXPECT_EQ(step(t, {{1, 2, true}, {3, 4, true}, {1, 3, true}}).size(), 3u);
    EXPECT_EQ(t.touchingCount(), 3u);
    // Collider 2 left and came back as 5: its old pair runs out, the new one begins.
    auto began = step(t, {{1, 5, true}, {3, 4, false}, {1, 3, false}});
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0], std::make_pair(1u, 5u));
    for (int i = 0; i < 5; ++i) step(t, {{1, 5, false}, {3, 4, false}, {1, 3, false}});
    EXPECT_FALSE(t.touching(1, 2));
    EXPECT_EQ(t.touchingCount(), 3u);
}

struct Listener : Behaviour {
    static inline std::vector<std::string>* heard = nullptr;
    void onZoneEntered(SceneObject& o) override {
        heard->push_back(object().name() + " zone " + o.name());
    }
    void onContact(SceneObject& o) override {
        heard->push_back(object().name() + " contact " + o.name());
    }
};

TEST(ContactTracker, EventsReachBothSidesTriggerFirstAndOnlyOnce) {
    std::vector<std::string> heard;
    Listener::heard = &heard;
    World world;
    auto& zone = world.createObject("zone");
    auto& car = world.createObject("car");
    auto& wall = world.createObject("wall");
    for (SceneObject* o : {&zone, &car, &wall}) o->add<Listener>();
    world.frame(1 / 60.f); // they start
    ContactTracker t;
    t.began(zone, car, true);
    t.began(car, wall, false);
    EXPECT_EQ(t.pendingEvents(), 2u);
    t.dispatch(world);
    EXPECT_EQ(heard, (std::vector<std::string>{"zone zone car", "car zone zone", "car contact wall",
                                               "wall contact car"}));
    heard.clear();
    t.dispatch(world);
    EXPECT_TRUE(heard.empty());
    Listener::heard = nullptr;
}

} // namespace
} // namespace fl
