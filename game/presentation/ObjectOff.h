#pragma once
#include "platform/core/World.h"

namespace fl {

// A short-lived object: it destroys itself 3 s after it starts.
class ObjectOff : public Behaviour {
  public:
    void onStart() override;
    Sequence Off();

    static void describe(Schema<ObjectOff>& s);
};

} // namespace fl
