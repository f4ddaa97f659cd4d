#pragma once
#include "platform/core/World.h"

#include <limits>

namespace fl {

// Spins its object about its own axes: `Axis` degrees per second per unit of `smooth`.
class AxisRotator : public Behaviour {
  public:
    glm::vec3 Axis{0};
    float smooth = 1;

    void onFrame() override;

    static void describe(Schema<AxisRotator>& s);

  private:
    // The last frame's turn: frames of one length turn by the same quaternion (the same bits:
    // a -0 makes another quaternion than a 0).
    glm::vec3 lastAngles_{std::numeric_limits<float>::quiet_NaN()};
    glm::quat lastTurn_{1, 0, 0, 0};
};

} // namespace fl
