/*
 * Registers a collider with the world's physics service when it is attached, if there is one, and
 * removes it again on destruction.
 */
#include "platform/physics/Collider.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

namespace fl {

Collider::Collider() = default;

Collider::~Collider() {
    leaveSimulation();
}

void Collider::leaveSimulation() {
    if (physics_) physics_->remove(*this);
}

void Collider::onAttached() {
    if (auto* p = object().world().service<PhysicsWorld>()) p->add(*this);
}

} // namespace fl
