/*
 * Gives Bullet a sphere whose radius is scaled by the largest axis, signs ignored.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>

namespace fl {

void SphereCollider::describe(Schema<SphereCollider>& s) {
    describeCommon(s);
    s.field("radius", &SphereCollider::radius);
}

Collider::ShapeKey SphereCollider::shapeKey() const {
    return {{radius, 0, 0, 0}, 0};
}

Collider::Built SphereCollider::makeShape(glm::vec3 scale) {
    glm::vec3 s = glm::abs(scale);
    // Radius 0.5 at scale (1, -3, 2) gives 1.5; the floor keeps a zero radius or scale from making
    // an empty sphere.
    float r = std::max(std::abs(radius) * std::max({s.x, s.y, s.z}), 1e-4f);
    return {std::make_unique<btSphereShape>(r), glm::vec3(0)};
}

} // namespace fl
