#include "platform/physics/RayBroadphase.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace fl {
namespace {

// A ray set up as btCollisionWorld::rayTest sets it up, collecting what the broadphase hands it.
struct Collect : btBroadphaseRayCallback {
    std::vector<btBroadphaseProxy*> found;
    Collect(const btVector3& from, const btVector3& to) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(const_cast<btBroadphaseProxy*>(proxy));
        return true;
    }
};

struct Broadphase {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    RayBroadphase tree;
    std::vector<btBroadphaseProxy*> live;
    int made = 0;

    ~Broadphase() {
        while (!live.empty()) drop(live.size() - 1);
    }

    btBroadphaseProxy* add(btVector3 lo, btVector3 hi) {
        btBroadphaseProxy* p =
            tree.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, &made, 1, -1, &dispatcher);
        ++made;
        live.push_back(p);
        return p;
    }
    void drop(size_t i) {
        tree.destroyProxy(live[i], &dispatcher);
        live.erase(live.begin() + static_cast<long>(i));
    }
    // The proxies of both ways, sorted; true when they are the same.
    bool same(const btVector3& from, const btVector3& to, int& found) {
        Collect walk(from, to);
        tree.btDbvtBroadphase::rayTest(from, to, walk);
        std::vector<btBroadphaseProxy*> ours;
        tree.touched(from, to, walk.m_rayDirectionInverse, walk.m_signs, walk.m_lambda_max, ours);
        std::sort(walk.found.begin(), walk.found.end());
        std::sort(ours.begin(), ours.end());
        found += static_cast<int>(walk.found.size());
        return ours == walk.found;
    }
};

// The grid must hand out exactly the proxies the trees' walk finds, whatever the proxies do:
// move a little or far, grow and shrink, come and go (their places are reused), settle into the
// fixed set, span the whole level or nothing, sit on the grid's column lines; and for rays of
// every kind.
TEST(RayBroadphase, HandsOutExactlyTheProxiesTheTreesWalkFinds) {
    Broadphase bp;
    std::mt19937 rng(7);
    auto uniform = [&](float a, float b) {
        return std::uniform_real_distribution<float>(a, b)(rng);
    };
    auto car = [&]() {
        const btVector3 at(uniform(-300, 300), uniform(-2, 4), uniform(-300, 300));
        const btVector3 half(uniform(0.2f, 2.5f), uniform(0.2f, 1.5f), uniform(0.2f, 3));
        return std::pair{at - half, at + half};
    };
    for (int i = 0; i < 60; ++i) {
        auto [lo, hi] = car();
        bp.add(lo, hi);
    }
    bp.add({-400, -1, -400}, {400, 0.5f, 400});          // the land
    bp.add({-5, -1, -390}, {5, 0.6f, 390});              // a road the length of it
    bp.add({-1e30f, -1e30f, -1e30f}, {1e30f, 0, 1e30f}); // a plane
    for (int k = -4; k <= 4; ++k) // boxes whose sides lie on the column lines
        bp.add({8.0f * k, 0, 8.0f * k}, {8.0f * k + 8, 2, 8.0f * k + 8});
    bp.add({3, 0, 3}, {3, 1, 3}); // a box with no width

    struct Case {
        const char* name;
        std::function<std::pair<btVector3, btVector3>(int)> ray;
        bool passesSome = true;
    } cases[] = {
        {"a wheel's drop",
         [&](int) {
             const btVector3 at(uniform(-300, 300), uniform(0, 3), uniform(-300, 300));
             return std::pair{at, at - btVector3(uniform(-0.05f, 0.05f), 0.81f, 0.02f)};
         }},
        {"down onto something, wherever it went",
         [&](int i) {
             btVector3 lo, hi;
             bp.tree.getAabb(bp.live[static_cast<size_t>(i) % bp.live.size()], lo, hi);
             const btVector3 at(uniform(lo.x(), hi.x()), hi.y() + 0.5f, uniform(lo.z(), hi.z()));
             return std::pair{at, at - btVector3(0.01f, 0.81f, 0)};
         }},
        {"straight down onto the column lines",
         [&](int i) {
             const btVector3 at(8.0f * (i % 9 - 4), 3, 8.0f * ((i / 9) % 9 - 4) + (i % 2) * 8);
             return std::pair{at, at - btVector3(0, 5, 0)};
         }},
        {"along an axis",
         [&](int i) {
             const btVector3 at(uniform(-300, 300), 1, 8.0f * (i % 11 - 5));
             return std::pair{at, at + btVector3(i % 2 ? 12 : -12, 0, 0)};
         }},
        {"a camera's, a dozen metres",
         [&](int) {
             const btVector3 at(uniform(-300, 300), uniform(0, 2), uniform(-300, 300));
             return std::pair{at,
                              at + btVector3(uniform(-9, 9), uniform(-1.5f, 1.5f), uniform(-9, 9))};
         }},
        {"across the level",
         [&](int) {
             return std::pair{btVector3(uniform(-350, 350), 1, -350),
                              btVector3(uniform(-350, 350), 0.5f, 350)};
         }},
        {"of no length",
         [&](int) {
             const btVector3 at(uniform(-10, 10), 0.3f, uniform(-10, 10));
             return std::pair{at, at};
         },
         false},
        {"far beyond everything",
         [&](int) {
             const btVector3 at(uniform(-1, 1) * 1e7f, 5, 3e7f);
             return std::pair{at, at - btVector3(0, 10, 0)};
         },
         false},
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            int differ = 0, found = 0;
            for (int i = 0; i < 300; ++i) {
                auto [from, to] = c.ray(i);
                differ += !bp.same(from, to, found);
            }
            EXPECT_EQ(differ, 0);
            if (c.passesSome) {
                EXPECT_GT(found, 0) << "rays that pass nothing prove nothing";
            }
        }
        // Cars creep, some jump across the level, some leave and others come; the tree's
        // pair search moves the still ones into its fixed set.
        for (size_t i = 0; i < 60 && i < bp.live.size(); ++i) {
            btVector3 lo, hi;
            bp.tree.getAabb(bp.live[i], lo, hi);
            const btVector3 step = i % 7 == 0 ? btVector3(uniform(-300, 300), 0, uniform(-300, 300))
                                              : btVector3(uniform(-3, 3), 0, uniform(-3, 3));
            if (i % 3 != 0 && i > 2)
                bp.tree.setAabb(bp.live[i], lo + step, hi + step, &bp.dispatcher);
        }
        // One grows from a car to most of the level, then shrinks back; another changes its
        // size where it stands.
        btBroadphaseProxy* grower = bp.live[1];
        if (round % 2 == 0)
            bp.tree.setAabb(grower, {-200, -1, -150}, {150, 3, 200}, &bp.dispatcher);
        else
            bp.tree.setAabb(grower, {10, 0, 10}, {12, 1.5f, 14}, &bp.dispatcher);
        btVector3 lo, hi;
        bp.tree.getAabb(bp.live[2], lo, hi);
        const btVector3 mid = (lo + hi) / 2, half = (hi - lo) / 2 * (round % 2 ? 3.0f : 0.3f);
        bp.tree.setAabb(bp.live[2], mid - half, mid + half, &bp.dispatcher);
        for (int k = 0; k < 5; ++k) bp.drop(static_cast<size_t>(k * 9 + round + 3));
        for (int k = 0; k < 5; ++k) {
            auto [lo, hi] = car();
            bp.add(lo, hi);
        }
        for (int k = 0; k < 3; ++k) bp.tree.calculateOverlappingPairs(&bp.dispatcher);
    }
}

} // namespace
} // namespace fl
