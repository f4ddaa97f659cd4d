#pragma once
#include "platform/core/World.h"

namespace fl {

// Turns its object with the phone: the gyroscope's rotation rate, read each physics step, as
// degrees about the object's own axes (x and y mirrored).
class newcamrotate : public Behaviour {
  public:
    // Sensor compensation for the screen orientation on, gyroscope on.
    void onStart() override;
    void onFixedStep() override;
};

} // namespace fl
