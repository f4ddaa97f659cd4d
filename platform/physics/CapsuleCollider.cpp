/*
 * Describes a capsule's fields and builds the Bullet shape for it at a given scale. The shape key
 * holds the fields that makeShape reads, so a change to one of them makes the key differ.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>

namespace fl {

void CapsuleCollider::describe(Schema<CapsuleCollider>& s) {
    describeCommon(s);
    s.field("radius", &CapsuleCollider::radius);
    s.field("height", &CapsuleCollider::height);
    s.field("axis", &CapsuleCollider::axis);
}

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    return {{radius, height, static_cast<float>(axis), 0}, 0};
}

Collider::Built CapsuleCollider::makeShape(glm::vec3 scale) {
    if (axis < 0 || axis > 2) {
        Log::error("CapsuleCollider on \"" + object().name() + "\": axis " + std::to_string(axis) +
                   " is not 0 (X), 1 (Y) or 2 (Z)");
        // With no shape set, the collider does not count as being in the simulation.
        return {};
    }
    glm::vec3 s = glm::abs(scale);
    // The larger of the two scales across the axis is used, since a capsule's section stays round.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = std::max(std::abs(radius) * across, 1e-4f);
    float length = std::abs(height) * s[axis];
    // Radius 0.5 and height 2 at scale 1 leave a cylinder of 1; with an across scale of 2 the caps
    // use up the length and a sphere of radius 1 remains.
    float cylinder = std::max(length - 2 * r, 0.0f); // Bullet's height is between the caps
    std::unique_ptr<btCollisionShape> shape;
    if (axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    else if (axis == 1)
        shape = std::make_unique<btCapsuleShape>(r, cylinder);
    else
        shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return {std::move(shape), glm::vec3(0)};
}

} // namespace fl
