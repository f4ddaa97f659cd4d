/*
 * Checks the transform hierarchy of scene objects: Euler angles, parenting, world poses, and what
 * a new parent does to activity and template state. Most tests build a few objects in a fresh
 * World, change them and read the result straight away, with no frame run. The largest one
 * compares the world poses an object keeps with poses worked out afresh from the local transforms,
 * after a series of changes to the object or its ancestors.
 */
#include "platform/core/World.h"

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace fl {
namespace {

// The default tolerance suits positions and directions. Angles in degrees are compared with a
// wider one, 1e-3.
void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerAnglesReadBackInZeroTo360) {
    // The same object takes the cases in turn. A half turn about Y could also be written as 180°
    // about X and Z together; the last case requires the plain form.
    struct Case {
        glm::vec3 set, read;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, -10, 0}, {0, 350, 0}}, {{0, 370, 0}, {0, 10, 0}},
        {{30, 45, 60}, {30, 45, 60}}, {{-20, 0, 0}, {340, 0, 0}}, {{0, 180, 0}, {0, 180, 0}},
    };
    World w;
    auto& o = w.createObject("o");
    for (auto c : cases) {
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
    // True keeps the world pose, so the local one must change to make up for the parent's offset
    // and turn. False, used for b, keeps the local pose and lets the world one change.
    a.setParent(&parent, true);
    expectNear(a.position(), {0, 0, 5});
    auto& b = w.createObject("b");
    b.setLocalPosition({0, 0, 5});
    b.setParent(&parent, false);
    expectNear(b.position(), {15, 0, 0}); // +Z turned 90° about Y is +X
    EXPECT_EQ(parent.childCount(), 2);
    EXPECT_EQ(&parent.child(1), &b);
    // Without the second argument the world pose is kept, so b stays at x = 15 although its local
    // position was (0, 0, 5).
    b.setParent(nullptr);
    EXPECT_EQ(parent.childCount(), 1);
    expectNear(b.position(), {15, 0, 0});
}

// The world pose made from the local transforms up the parents, as a reader of the hierarchy
// would compute it: a kept pose must equal it to the bit after every kind of change.
struct WorldPose {
    glm::mat4 matrix;
    glm::vec3 position, scale;
    glm::quat rotation;
};
// Results are compared for exact equality, so the order of the multiplications counts: a
// regrouping that is equal on paper can differ in the last bit. A top-level object returns its
// local values untouched. Scale is multiplied per axis, which ignores any shear from turned
// parents.
WorldPose fromLocals(const SceneObject& o) {
    const glm::mat4 m = glm::translate(glm::mat4(1), o.localPosition()) *
                        glm::mat4_cast(o.localRotation()) *
                        glm::scale(glm::mat4(1), o.localScale());
    if (!o.parent()) return {m, o.localPosition(), o.localScale(), o.localRotation()};
    const WorldPose p = fromLocals(*o.parent());
    return {p.matrix * m, glm::vec3(p.matrix * glm::vec4(o.localPosition(), 1)),
            p.scale * o.localScale(), glm::normalize(p.rotation * o.localRotation())};
}

TEST(Transform, AKeptWorldPoseFollowsEveryChangeAboveIt) {
    World w;
    auto& top = w.createObject("top");
    auto& mid = w.createObject("mid", &top);
    auto& leaf = w.createObject("leaf", &mid);
    auto& other = w.createObject("other");
    top.setPosition({1, 2, 3});
    mid.setLocalPosition({0, 0, 4});
    mid.setLocalEulerAngles({0, 30, 0});
    leaf.setLocalPosition({2, 0, 0});
    other.setPosition({-5, 1, 0});
    other.setLocalScale({2, 2, 2});
    // The changes build on one another: nothing is reset between cases, so their order matters.
    // Moving other, for example, reaches mid and leaf because the case before put mid under it.
    struct Case {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"top moves",
         [&] {
             top.setPosition({7, 0, -2});
         }},
        {"top turns",
         [&] {
             top.setEulerAngles({10, 80, 0});
         }},
        {"top scales",
         [&] {
             top.setLocalScale({1, 3, 1});
         }},
        {"top's local rotation", [&] { top.setLocalRotation(glm::quat(0.9f, 0.1f, 0.3f, 0)); }},
        {"mid turns about a local axis",
         [&] {
             mid.rotate({1, 0, 0}, 25);
         }},
        {"mid turns about a point",
         [&] {
             mid.rotateAround({0, 0, 0}, {0, 1, 0}, 40);
         }},
        {"mid looks at a point",
         [&] {
             mid.lookAt({3, 9, 1});
         }},
        {"mid moves to another parent", [&] { mid.setParent(&other, true); }},
        {"mid keeps its local pose under top", [&] { mid.setParent(&top, false); }},
        {"mid goes to the top level", [&] { mid.setParent(nullptr); }},
        {"leaf moves in the world",
         [&] {
             leaf.setPose({4, 4, 4}, glm::quat(1, 0, 0, 0));
         }},
        {"mid back under scaled other", [&] { mid.setParent(&other, false); }},
        {"other moves",
         [&] {
             other.translate({0, 5, 0});
         }},
    };
    // The rotation is kept apart from the matrix: a pass where only it was read before.
    for (bool rotationOnly : {false, true})
        for (const Case& c : cases) {
            // Read first, so the poses are kept, then change and read again (the rotation
            // first, so that nothing else brings it up to date).
            for (SceneObject* o : {&top, &mid, &leaf}) {
                if (rotationOnly) {
                    o->setLocalPosition(o->localPosition()); // the kept matrix is let go
                    (void)o->rotation();
                } else {
                    (void)o->localToWorld();
                }
            }
            c.apply();
            for (const SceneObject* o : {&top, &mid, &leaf, &other}) {
                SCOPED_TRACE(std::string(c.change) + ", reading " + o->name() +
                             (rotationOnly ? ", its rotation kept" : ", its pose kept"));
                // Worked out from local values alone, whatever was kept. It takes the local
                // rotation as the object reports it, so a quaternion set with a length other than
                // 1 needs no special case.
                const WorldPose want = fromLocals(*o);
                EXPECT_EQ(o->rotation(), want.rotation);
                EXPECT_EQ(o->localToWorld(), want.matrix);
                EXPECT_EQ(o->position(), want.position);
                EXPECT_EQ(o->lossyScale(), want.scale);
            }
        }
}

TEST(Transform, RotateAroundPointAndLookAt) {
    World w;
    auto& o = w.createObject("o");
    o.setPosition({5, 0, 0});
    o.rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // The turn that takes +Z to +X takes +X to -Z, so (5, 0, 0) lands on (0, 0, -5). From there
    // the origin lies straight along +Z.
    expectNear(o.position(), {0, 0, -5});
    o.lookAt({0, 0, 0});
    expectNear(o.forward(), {0, 0, 1});
    // Moved first, because lookAt works from the current position: from the origin, a point on +X
    // needs a turn of 90° about Y.
    o.setPosition({0, 0, 0});
    o.lookAt({3, 0, 0});
    expectNear(o.eulerAngles(), {0, 90, 0}, 1e-3f);
}

TEST(Transform, ParentingUnderOwnChildIsRefused) {
    World w;
    auto& a = w.createObject("a");
    auto& b = w.createObject("b", &a);
    // Accepting it would close a loop, and a walk up the parents, as in fromLocals, would never
    // end.
    EXPECT_THROW(a.setParent(&b), EngineError);
}

TEST(Transform, ReparentingUnderInactiveParentDeactivates) {
    World w;
    auto& off = w.createObject("off");
    off.setActive(false);
    auto& o = w.createObject("o");
    EXPECT_TRUE(o.activeInHierarchy());
    // o itself is never switched off; an inactive parent is enough.
    o.setParent(&off);
    EXPECT_FALSE(o.activeInHierarchy());
}

TEST(Transform, ASubtreeMovedUnderATemplateBecomesPartOfIt) {
    World w;
    auto& tmpl = w.createTemplate("tmpl");
    auto& a = w.createObject("a");
    auto& b = w.createObject("b", &a);
    b.setTag("Probe");
    a.setParent(&tmpl);
    EXPECT_TRUE(a.isTemplate());
    EXPECT_TRUE(b.isTemplate());
    EXPECT_FALSE(b.activeInHierarchy());
    // Templates are left out of the tag search, though b still carries its tag.
    EXPECT_EQ(w.findWithTag("Probe"), nullptr);
    SceneObject& copy = w.instantiate(tmpl);
    ASSERT_EQ(copy.childCount(), 1);
    EXPECT_TRUE(copy.child(0).child(0).activeInHierarchy());
    // Addresses are compared because the copy has the same tag as the original: the search must
    // find the live copy, not b in the template.
    EXPECT_EQ(w.findWithTag("Probe"), &copy.child(0).child(0));
}

} // namespace
} // namespace fl
