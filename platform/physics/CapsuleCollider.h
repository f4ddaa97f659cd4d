#pragma once
#include "platform/physics/Collider.h"

namespace fl {

// A capsule along a local axis (0 = X, 1 = Y, 2 = Z): `height` is the full length, caps
// included, so it is never shorter than 2 × `radius`.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int axis = 1;

    static void describe(Schema<CapsuleCollider>& s);

  protected:
    ShapeKey shapeKey() const override;
    Built makeShape(glm::vec3 scale) override;
};

} // namespace fl
