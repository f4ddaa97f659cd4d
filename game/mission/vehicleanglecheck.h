#pragma once
#include "platform/core/World.h"

namespace fl {

// On the player's vehicle: the engine's ceiling is 5000 from a pitch of `MaxAngle` on (nose-up
// angles read just below 360), 4000 below it.
class vehicleanglecheck : public Behaviour {
  public:
    float MaxAngle = 20;
    float angle = 0;

    void onFrame() override;

    static void describe(Schema<vehicleanglecheck>& s);
};

} // namespace fl
