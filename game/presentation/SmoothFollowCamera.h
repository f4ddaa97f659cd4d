#pragma once
#include "platform/core/World.h"

namespace fl {

// A damped chase camera behind the player's vehicle: its yaw and height ease after the vehicle's,
// the short way round, and it looks at the vehicle.
class SmoothFollowCamera : public Behaviour {
  public:
    Ref<SceneObject> target; // re-read every late frame from tempObj
    float distance = 6;
    float height = 1.5f;
    float heightDamping = 2;
    float rotationDamping = 3;
    Ref<SceneObject> tempObj; // the vehicle, found at start

    // The mission's vehicle exists by now.
    void onStart() override;
    // After the vehicle has moved for the frame; without a vehicle, nothing.
    void onLateFrame() override;

    static void describe(Schema<SmoothFollowCamera>& s);
};

} // namespace fl
