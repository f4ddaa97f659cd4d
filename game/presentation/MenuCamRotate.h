#pragma once
#include "platform/core/World.h"

namespace fl {

// A slow automatic orbit about a scene-set subject; the step is per frame.
class MenuCamRotate : public Behaviour {
  public:
    float cameraRotateSpeed = 5;
    Ref<SceneObject> vehicleRoot; // scene-set
    float x = 0;

    void onFrame() override;

    static void describe(Schema<MenuCamRotate>& s);
};

} // namespace fl
