#pragma once
#include "platform/core/World.h"

namespace fl {

class VehicleController;

// The mission's finish point: at start it moves onto the active level's finish place and hides
// until the level script shows it; the arriving vehicle is stopped on its mark and the final
// cutscene begins. `Delay` completes a level that has no fire to put out (bound in scene data).
class finishpoint : public Behaviour {
  public:
    Ref<VehicleController> rccController;

    // The level root is on (the set-up switched it on in its onCreate).
    void onStart() override;
    void onZoneEntered(SceneObject& other) override;
    void Delay();

    static void describe(Schema<finishpoint>& s);
};

} // namespace fl
