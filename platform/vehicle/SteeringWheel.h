#pragma once
#include "platform/core/World.h"

namespace fl {

// The on-screen steering wheel: a finger that goes down on the wheel's element (a UI element on
// the same object) turns it by dragging sideways; let go, it turns back to the middle. While no
// finger holds it, the drawn wheel shows how the vehicle steers (say, by the keyboard).
class SteeringWheel final : public Behaviour {
  public:
    float dragRange = 180; // pixels of sideways drag for a full turn
    // Degrees the drawn wheel turns at full lock. Past half a turn its mark comes round the
    // other side and a player reads the wheel as turned the opposite way.
    float maxAngle = 120;
    float returnSpeed = 4; // full turns per second back to the middle once released

    // -1 full left .. 1 full right.
    float value() const { return value_; }
    bool held() const { return finger_ >= 0; }
    // The vehicle's steering, -1 .. 1, for the drawn wheel while no finger holds it.
    void showSteering(float steer) { shown_ = steer; }

    // The wheel follows the frame's touches; the object's roll shows the angle.
    void onFrame() override;
    void onDisabled() override;

    static void describe(Schema<SteeringWheel>& s);

  private:
    int finger_ = -1;
    float value_ = 0;
    float shown_ = 0;
};

} // namespace fl
