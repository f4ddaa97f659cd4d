/*
 * Checks positions, rotations and parenting of scene objects in a World, without running frames.
 * Expected values follow from +Z being forward and a positive turn about Y taking +Z to +X. The
 * last tests cover what a new parent does to the active and template state of what is moved under
 * it.
 */
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        glm::vec3 set, read;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, -10, 0}, {0, 350, 0}}, {{0, 370, 0}, {0, 10, 0}},
        {{30, 45, 60}, {30, 45, 60}}, {{-20, 0, 0}, {340, 0, 0}}, {{0, 180, 0}, {0, 180, 0}},
    };
    World w;
    auto& o = w.createObject("o");
    for (auto c : cases) {
        // One object serves all rows, so each call must replace the previous rotation, not add to
        // it.
        o.setEulerAngles(c.set);
        expectNear(o.eulerAngles(), c.read, 1e-3f);
    }
}

TEST(Transform, ParentingKeepsOrResetsWorldPose) {
    World w;
    auto& parent = w.createObject("parent");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    auto& a = w.createObject("a");
    a.setPosition({0, 0, 5});
    // With true the world pose stays and the local one is worked out anew; with false, as for b
    // below, the local pose stays and the object moves with its parent.
    a.setParent(&parent, true);
    expectNear(a.position(), {0, 0, 5});
    auto& b = w.createObject("b");
    b.setLocalPosition({0, 0, 5});
    b.setParent(&parent, false);
    expectNear(b.position(), {15, 0, 0}); // +Z turned 90° about Y is +X
    EXPECT_EQ(parent.childCount(), 2);
    EXPECT_EQ(&parent.child(1), &b);
    b.setParent(nullptr);
    EXPECT_EQ(parent.childCount(), 1);
    // Without a second argument the world pose is kept, so b stays where its parent had put it.
    expectNear(b.position(), {15, 0, 0});
}

TEST(Transform, RotateAroundPointAndLookAt) {
    World w;
    auto& o = w.createObject("o");
    o.setPosition({5, 0, 0});
    o.rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // The turn that takes +Z to +X takes +X to -Z, so (5, 0, 0) lands on (0, 0, -5).
    expectNear(o.position(), {0, 0, -5});
    o.lookAt({0, 0, 0});
    expectNear(o.forward(), {0, 0, 1});
    o.setPosition({0, 0, 0});
    o.lookAt({3, 0, 0});
    expectNear(o.eulerAngles(), {0, 90, 0}, 1e-3f);
}

TEST(Transform, ParentingUnderOwnChildIsRefused) {
    World w;
    auto& a = w.createObject("a");
    auto& b = w.createObject("b", &a);
    // b is already below a, so accepting this would close a loop in the hierarchy.
    EXPECT_THROW(a.setParent(&b), EngineError);
}

TEST(Transform, ReparentingUnderInactiveParentDeactivates) {
    World w;
    auto& off = w.createObject("off");
    off.setActive(false);
    auto& o = w.createObject("o");
    EXPECT_TRUE(o.activeInHierarchy());
    o.setParent(&off);
    EXPECT_FALSE(o.activeInHierarchy());
}

TEST(Transform, ASubtreeMovedUnderATemplateBecomesPartOfIt) {
    World w;
    auto& tmpl = w.createTemplate("tmpl");
    auto& a = w.createObject("a");
    auto& b = w.createObject("b", &a);
    b.setTag("Probe");
    // Only a is moved, yet b becomes part of the template with it and drops out of tag lookup.
    a.setParent(&tmpl);
    EXPECT_TRUE(a.isTemplate());
    EXPECT_TRUE(b.isTemplate());
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_EQ(w.findWithTag("Probe"), nullptr);
    SceneObject& copy = w.instantiate(tmpl);
    ASSERT_EQ(copy.childCount(), 1);
    EXPECT_TRUE(copy.child(0).child(0).activeInHierarchy());
    // The copy mirrors tmpl, a and b, so b's copy is two levels down. It keeps the tag and is the
    // one match, as the template's own b stays hidden.
    EXPECT_EQ(w.findWithTag("Probe"), &copy.child(0).child(0));
}

} // namespace
} // namespace fl
