#pragma once
#include "platform/core/World.h"

namespace fl {

// Night lights: they switch themselves off at the start unless "DayNight" is set (nothing in the
// game sets it yet, so they stay off).
class jeeplightscript : public Behaviour {
  public:
    void onStart() override;

    static void describe(Schema<jeeplightscript>& s);
};

} // namespace fl
