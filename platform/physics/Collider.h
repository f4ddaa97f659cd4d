#pragma once
#include "platform/core/Component.h"
#include "platform/core/Schema.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

class btCollisionShape;
class btCollisionObject;

namespace fl {

class PhysicsWorld;
class RigidBody;
class TriangleGrid;

// A collision shape on a scene object. Without a RigidBody on the object or a parent it is
// static; under a RigidBody the primitive shapes join that body (a compound of every collider
// below it). A trigger collider detects overlaps (onZoneEntered) and pushes nothing.
//
// The physics layer picks changes up before each step: the active and enabled flags, the
// object's pose and scale, the fields of the primitive shapes, re-parenting.
class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    glm::vec3 center{0}; // in the object's local axes, scaled with it

    bool enabled() const { return enabled_; }
    // A disabled collider leaves the simulation until it is enabled again.
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The RigidBody this collider is part of (nullptr: static, or not in the simulation).
    RigidBody* body() const { return owner_; }
    // True while the collider takes part in the simulation.
    bool inSimulation() const { return built_ && shape_ != nullptr; }

    void onAttached() override;
    // A mesh's triangles by grid column, which short rays search instead of the shape's tree
    // (nullptr: not a mesh, or none built).
    virtual const TriangleGrid* triangleGrid() const { return nullptr; }

    template <class T> static void describeCommon(Schema<T>& s) {
        s.field("isTrigger", &Collider::isTrigger);
        s.field("center", &Collider::center);
        s.field("enabled", &Collider::enabled_);
    }

  protected:
    // What the built shape depends on besides pose and scale; a change rebuilds it.
    struct ShapeKey {
        std::array<float, 4> values{};
        uint64_t version = 0;
        bool operator==(const ShapeKey&) const = default;
    };
    virtual ShapeKey shapeKey() const = 0;

    // The shape for a collider of this world scale, and where its origin sits in the object's
    // local frame (before `center`). nullptr when the data cannot make a shape (logged).
    struct Built {
        std::unique_ptr<btCollisionShape> shape;
        glm::vec3 offset{0};
    };
    virtual Built makeShape(glm::vec3 scale) = 0;

    // Meshes and height fields are always static.
    virtual bool canJoinBody() const { return true; }

    // Takes the collider out of the simulation for good. A subclass whose shape reads its own
    // members calls it first thing in its destructor.
    void leaveSimulation();

  private:
    friend class PhysicsWorld;
    friend class RigidBody;

    bool enabled_ = true;
    PhysicsWorld* physics_ = nullptr;
    uint32_t id_ = 0;

    // What was built, and from what.
    bool built_ = false;
    bool builtTrigger_ = false;
    ShapeKey builtKey_;
    glm::vec3 builtScale_{1};
    glm::vec3 builtCenter_{0};
    std::unique_ptr<btCollisionShape> shape_;
    glm::vec3 shapeOffset_{0};               // shape origin in the object frame, scaled
    std::unique_ptr<btCollisionObject> own_; // static colliders and triggers on a body
    RigidBody* owner_ = nullptr;
    // Static: the object's world pose. On a body: the pose relative to the body's object.
    glm::vec3 builtPos_{0};
    glm::quat builtRot_{1, 0, 0, 0};
    // A static trigger that has turned: its box bounds every turn about builtPos_, so a turn
    // alone leaves the broadphase as it is.
    bool turnBox_ = false;
    // The largest pose and scale stamps up the parents when builtPos_, builtRot_ and builtScale_
    // were last known to be current (pose: up to the body's object, exclusive, on a body).
    uint64_t seenPose_ = ~0ull, seenScale_ = ~0ull;
};

} // namespace fl
