#pragma once
#include "platform/core/World.h"

namespace fl {

// A moment of a cutscene that calls something: `delay` seconds after its object is switched on
// (by the cutscene's animation) it fires its bindings once. Levels finished without a fire reach
// finishpoint.Delay through one.
class CutSceneEvent : public Behaviour {
  public:
    float delay = 0;
    List<Binding> onFire;

    void onEnabled() override;
    void Fire();

    static void describe(Schema<CutSceneEvent>& s);

  private:
    bool fired_ = false;
};

} // namespace fl
