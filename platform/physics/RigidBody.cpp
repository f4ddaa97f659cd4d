/*
 * Wraps one Bullet body so that game code can read and change its motion without seeing Bullet.
 * Attaching hands the component to the physics service, if the world has one, and destruction
 * takes it out again. Velocity calls first settle a pending kinematic velocity, and the setters
 * and forces do nothing while isKinematic is set.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

namespace fl {

RigidBody::RigidBody() {
    compound_ = std::make_unique<btCompoundShape>(true, 0);
    // Bullet keeps a plain pointer to the shape, so compound_ must outlive body_.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, compound_.get());
    body_ = std::make_unique<btRigidBody>(info);
}

RigidBody::~RigidBody() {
    // Members are destroyed after this runs, so body_ still exists while it is being removed.
    if (physics_) physics_->remove(*this);
}

void RigidBody::onAttached() {
    if (auto* p = object().world().service<PhysicsWorld>()) p->add(*this);
}

void RigidBody::describe(Schema<RigidBody>& s) {
    s.field("mass", &RigidBody::mass);
    s.field("isKinematic", &RigidBody::isKinematic);
    s.field("centerOfMassOffset", &RigidBody::centerOfMassOffset);
    s.field("neverSleep", &RigidBody::neverSleep);
    s.field("drag", &RigidBody::drag);
    s.field("angularDrag", &RigidBody::angularDrag);
}

glm::vec3 RigidBody::velocity() const {
    if (velocityPending_) PhysicsWorld::settleVelocity(const_cast<RigidBody&>(*this));
    return bt::vec(body_->getLinearVelocity());
}

void RigidBody::setVelocity(glm::vec3 v) {
    if (isKinematic) return;
    if (velocityPending_) PhysicsWorld::settleVelocity(*this); // or it would overwrite this one
    body_->setLinearVelocity(bt::vec(v));
    if (inWorld_) body_->activate(true);
}

glm::vec3 RigidBody::angularVelocity() const {
    if (velocityPending_) PhysicsWorld::settleVelocity(const_cast<RigidBody&>(*this));
    return bt::vec(body_->getAngularVelocity());
}

void RigidBody::setAngularVelocity(glm::vec3 w) {
    if (isKinematic) return;
    if (velocityPending_) PhysicsWorld::settleVelocity(*this);
    body_->setAngularVelocity(bt::vec(w));
    if (inWorld_) body_->activate(true);
}

void RigidBody::addForce(glm::vec3 force, ForceMode mode) {
    if (isKinematic) return;
    if (!everBuilt_) {
        // No mass yet: forces wait in Bullet's accumulator, impulses here.
        if (mode == ForceMode::Force)
            body_->applyCentralForce(bt::vec(force));
        else
            pendingImpulse_ += force;
        return;
    }
    // isKinematic is false by now, yet builtKinematic_ may still be set; here and outside the
    // world the push is dropped, not saved.
    if (!inWorld_ || builtKinematic_) return;
    if (mode == ForceMode::Force)
        body_->applyCentralForce(bt::vec(force));
    else
        body_->applyCentralImpulse(bt::vec(force));
    body_->activate(true);
}

bool RigidBody::sleeping() const {
    // A body outside the simulation or built as kinematic never counts as sleeping.
    return inWorld_ && !builtKinematic_ && !body_->isActive();
}

void RigidBody::wakeUp() {
    if (inWorld_) body_->activate(true);
}

} // namespace fl
