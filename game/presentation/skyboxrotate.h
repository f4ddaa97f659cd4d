#pragma once
#include "platform/core/World.h"

namespace fl {

// Turns the sky one degree per second of game time (the sky material's "_Rotation").
class skyboxrotate : public Behaviour {
  public:
    void onFrame() override;

    static void describe(Schema<skyboxrotate>& s);
};

} // namespace fl
