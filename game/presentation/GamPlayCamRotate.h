#pragma once
#include "platform/core/World.h"

namespace fl {

// The slow automatic orbit about the player's vehicle (tagged "Player"), found at start. Without
// a vehicle the step still eases but the camera stays where it is.
class GamPlayCamRotate : public Behaviour {
  public:
    float cameraRotateSpeed = 5;
    Ref<SceneObject> vehicleRoot;
    float x = 0;

    // The mission's vehicle exists by now.
    void onStart() override;
    void onFrame() override;

    static void describe(Schema<GamPlayCamRotate>& s);
};

} // namespace fl
