#pragma once
#include "platform/core/World.h"

namespace fl {

// Starts the game-flow analytics service (the ad facade starts it too; a second start is
// harmless) and offers one test event.
class GAEvents : public Behaviour {
  public:
    void onStart() override;
    void EventTest();

    static void describe(Schema<GAEvents>& s);
};

} // namespace fl
