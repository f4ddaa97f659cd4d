#pragma once
#include "platform/core/World.h"

namespace fl {

// A light chaser: from 0.5 s on, every 0.15 s one more object of the row switches on; the step
// after the last one switches them all off and the round starts again.
class NeonFinish : public Behaviour {
  public:
    List<Ref<SceneObject>> neonObject;
    int i = 0;

    void onStart() override;

    static void describe(Schema<NeonFinish>& s);

  private:
    void awi();
};

} // namespace fl
