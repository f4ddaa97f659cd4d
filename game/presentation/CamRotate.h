#pragma once
#include "platform/core/World.h"

namespace fl {

// A drag-to-orbit camera around the vehicle: one moving finger sets the orbit step and zooms the
// main camera in; otherwise it drifts slowly and the view eases back out. The step is per frame.
class CamRotate : public Behaviour {
  public:
    float cameraRotateSpeed = 5;
    Ref<SceneObject> vehicleRoot; // scene-set
    float x = 0;                  // orbit step, degrees per frame

    // The frame's touches are in; orbits about vehicleRoot.
    void onFrame() override;

    static void describe(Schema<CamRotate>& s);
};

} // namespace fl
