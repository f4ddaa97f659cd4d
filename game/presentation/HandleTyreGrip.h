#pragma once
#include "platform/core/World.h"

namespace fl {

// On the player's vehicle, beside the kit's controller: counts the wheels on the ground and the
// time in the air, sets the engine torque (1000, or 450 from a pitch of `MaxAngle` on), holds
// the vehicle against sideways sliding and presses it down with speed, and pulls it down under
// three times gravity once it has been airborne for more than 0.3 s.
class HandleTyreGrip : public Behaviour {
  public:
    float unstableTime = 0;
    float airTime = 0;
    int tiresOnGround = 0;
    float xVel = 0;
    float tireGrip = 0;
    float downforce = 0;
    float zVel = 0;
    float MaxAngle = 20;

    void onFrame() override;
    // Before the physics step: the forces of the coming step.
    void onFixedStep() override;

    static void describe(Schema<HandleTyreGrip>& s);
};

} // namespace fl
