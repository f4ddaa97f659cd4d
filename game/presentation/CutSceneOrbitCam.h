#pragma once
#include "platform/core/World.h"

namespace fl {

// A cutscene camera orbiting a jig at rotateSpeed degrees per second about the downward axis;
// holding E holds it still.
class CutSceneOrbitCam : public Behaviour {
  public:
    Ref<SceneObject> cameraJig; // scene-set
    float rotateSpeed = 0;      // scene-set, degrees per second

    void onLateFrame() override;

    static void describe(Schema<CutSceneOrbitCam>& s);
};

} // namespace fl
