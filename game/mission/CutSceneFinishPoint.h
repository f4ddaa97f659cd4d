#pragma once
#include "platform/core/World.h"

namespace fl {

class VehicleCamera;
class VehicleController;

// The end of a cutscene drive: the arriving vehicle stops, the kit camera looks down on it, an
// effect starts, and 2 s later the camera starts orbiting instead.
class CutSceneFinishPoint : public Behaviour {
  public:
    Ref<VehicleController> rccController;
    Ref<SceneObject> partical;
    Ref<VehicleCamera> RccCamera;

    void onZoneEntered(SceneObject& other) override;
    void Dely(); // delayed call

    static void describe(Schema<CutSceneFinishPoint>& s);
};

} // namespace fl
