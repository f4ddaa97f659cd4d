/*
 * Adds the rigid body and the five collider types to the shared ClassRegistry, each under its
 * class name as a string, so code that looks a type up must use the same spelling.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/Schema.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace fl {

void registerPhysicsTypes() {
    auto& r = ClassRegistry::instance();
    r.add<RigidBody>("RigidBody");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<HeightFieldCollider>("HeightFieldCollider");
}

} // namespace fl
