#pragma once
#include "platform/core/World.h"

namespace fl {

// On the player's vehicle: a pedestrian knocked over (replaced by its fallen figure) or a
// traffic car hit costs one from the HUD's damage counter and half a second of slow motion.
class vehiclehitcheck : public Behaviour {
  public:
    Ref<SceneObject> girl;
    Ref<SceneObject> girl1;
    Ref<SceneObject> man;

    void onContact(SceneObject& other) override;
    void timeScaleget();
    void PanelCareFull(); // delayed call: the slow motion ends

    static void describe(Schema<vehiclehitcheck>& s);

  private:
    void replace(SceneObject& pedestrian, const Ref<SceneObject>& figure);
    void hit();
};

} // namespace fl
