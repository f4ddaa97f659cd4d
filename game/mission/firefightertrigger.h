#pragma once
#include "platform/core/World.h"

namespace fl {

class Animator;

// The fire zone: the firefighter walking in starts the water and the level script's fire
// sequence.
class firefightertrigger : public Behaviour {
  public:
    static inline Ref<firefightertrigger> instance;
    Ref<Animator> anim; // the firefighter that entered

    void onStart() override;
    void onZoneEntered(SceneObject& other) override;

    static void describe(Schema<firefightertrigger>& s);
};

} // namespace fl
