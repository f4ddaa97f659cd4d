#include "platform/physics/BoxCollider.h"

#include "platform/physics/BulletMath.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>

namespace fl {

void BoxCollider::describe(Schema<BoxCollider>& s) {
    describeCommon(s);
    s.field("size", &BoxCollider::size);
}

Collider::ShapeKey BoxCollider::shapeKey() const {
    return {{size.x, size.y, size.z, 0}, 0};
}

Collider::Built BoxCollider::makeShape(glm::vec3 scale) {
    glm::vec3 half = glm::abs(size * scale) * 0.5f;
    half = glm::max(half, glm::vec3(1e-4f));
    auto box = std::make_unique<btBoxShape>(bt::vec(half));
    // Bullet keeps the margin inside the box; a thin box needs a thinner one.
    float thinnest = std::min({half.x, half.y, half.z});
    if (thinnest < 2 * box->getMargin()) box->setMargin(thinnest * 0.5f);
    return {std::move(box), glm::vec3(0)};
}

} // namespace fl
