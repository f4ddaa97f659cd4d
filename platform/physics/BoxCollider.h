#pragma once
#include "platform/physics/Collider.h"

namespace fl {

// A box of `size` (full edge lengths) around `center`.
class BoxCollider final : public Collider {
  public:
    glm::vec3 size{1};

    static void describe(Schema<BoxCollider>& s);

  protected:
    ShapeKey shapeKey() const override;
    Built makeShape(glm::vec3 scale) override;
};

} // namespace fl
