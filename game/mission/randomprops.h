#pragma once
#include "platform/core/World.h"

namespace fl {

// Shows the next of its variants at each mission start ("Props" counts, shared by every level,
// wrapping after the last). A stored count below zero starts over too.
class randomprops : public Behaviour {
  public:
    List<Ref<SceneObject>> props;

    void onStart() override;

    static void describe(Schema<randomprops>& s);
};

} // namespace fl
