#pragma once
#include "platform/core/World.h"

namespace fl {

// A rotor: turns `Speed` degrees every frame (not every second) about the local axis `rotation`.
class helifanrotate : public Behaviour {
  public:
    float Speed = 10;
    glm::vec3 rotation{20, 0, 0};

    void onFrame() override;

    static void describe(Schema<helifanrotate>& s);
};

} // namespace fl
