#pragma once
#include "platform/core/World.h"

namespace fl {

// A prop carried on the vehicle: the first touch of the ground shakes the phone and leaves the
// prop behind.
class propsscript : public Behaviour {
  public:
    bool GroundTrigg = false;

    void onContact(SceneObject& other) override;

    static void describe(Schema<propsscript>& s);
};

} // namespace fl
