#pragma once
#include "platform/physics/Collider.h"

namespace fl {

// A sphere of `radius` around `center`; a non-uniform scale uses its largest axis.
class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    static void describe(Schema<SphereCollider>& s);

  protected:
    ShapeKey shapeKey() const override;
    Built makeShape(glm::vec3 scale) override;
};

} // namespace fl
