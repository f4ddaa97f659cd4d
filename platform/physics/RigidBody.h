#pragma once
#include "platform/core/Component.h"
#include "platform/core/Schema.h"

#include <LinearMath/btTransform.h>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace fl {

class Collider;
class PhysicsWorld;

enum class ForceMode {
    Force,  // newtons, over the next step
    Impulse // newton-seconds, at once
};

// Makes its object a simulated body. Its shape is every primitive collider on the object and on
// children that have no RigidBody of their own.
//
// Dynamic bodies move their object after each step; moving the object by code teleports the
// body (keeping its velocity). Kinematic bodies follow their object and push dynamic ones.
class RigidBody final : public Component {
  public:
    RigidBody();
    ~RigidBody() override;

    float mass = 1.0f;
    bool isKinematic = false;
    glm::vec3 centerOfMassOffset{0}; // object-local axes, metres
    bool neverSleep = false;
    float drag = 0.0f;         // per second: each step loses drag × step of the velocity
    float angularDrag = 0.05f; // the same for the spin

    void setKinematic(bool kinematic) { isKinematic = kinematic; }

    // World axes, metres per second, at the centre of mass. Setting is ignored while kinematic.
    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 v);
    // World axes, radians per second.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 w);
    // World axes, at the centre of mass; wakes the body. Ignored while kinematic or out of the
    // simulation (an inactive object); before the body's first step it is kept for that step.
    void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);

    bool sleeping() const;
    void wakeUp();
    // True while the body is in the simulation (its object active).
    bool inSimulation() const { return inWorld_; }

    // The Bullet body, for the vehicle kit's raycast vehicle. It lives as long as this
    // component; its shape and mass change when the colliders do.
    btRigidBody& bulletBody() const { return *body_; }

    void onAttached() override;
    static void describe(Schema<RigidBody>& s);

  private:
    friend class PhysicsWorld;
    friend class Collider;

    PhysicsWorld* physics_ = nullptr;
    uint32_t id_ = 0;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    std::vector<Collider*> solids_; // compound child i is solids_[i]; nullptr: gone since
    std::vector<std::unique_ptr<btCollisionShape>> retired_; // their shapes, until the rebuild
    std::vector<Collider*> triggers_; // each has its own collision object that follows the body

    bool inWorld_ = false;
    bool everBuilt_ = false;
    bool dirty_ = true; // the compound or the mass properties need rebuilding
    bool builtKinematic_ = false;
    bool builtNeverSleep_ = false;
    float builtMass_ = 0;
    glm::vec3 builtCom_{0};
    float builtDrag_ = -1, builtAngularDrag_ = -1;
    glm::vec3 pendingImpulse_{0};
    // The object's world pose as read after the last write-back or placement: a difference
    // means code moved it. And the body's pose then, to skip write-backs of bodies at rest.
    glm::vec3 lastPos_{0};
    glm::quat lastRot_{1, 0, 0, 0};
    glm::vec3 lastBodyPos_{0};
    glm::quat lastBodyRot_{1, 0, 0, 0};
    // Kinematic: the velocity of the last step, which Bullet derives from the poses the body
    // moved between, is worked out when something first reads it (PhysicsWorld::settleVelocity).
    bool velocityPending_ = false;
    float velocityStep_ = 0;
    btTransform velocityFrom_, velocityTo_;
};

} // namespace fl
