#pragma once
#include "platform/core/World.h"

namespace fl {

// Spins its object about its own axes: `Axis` degrees per second per unit of `smooth`.
class AxisRotator : public Behaviour {
  public:
    glm::vec3 Axis{0};
    float smooth = 1;

    void onFrame() override;

    static void describe(Schema<AxisRotator>& s);
};

} // namespace fl
