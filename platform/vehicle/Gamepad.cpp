/*
 * Limits the three axes before storing them, so a steer of 1.5 is read back as 1.
 */
#include "platform/vehicle/Gamepad.h"

#include <algorithm>

namespace fl {

void Gamepad::setState(State s) {
    s.steer = std::clamp(s.steer, -1.0f, 1.0f);
    s.throttle = std::clamp(s.throttle, 0.0f, 1.0f);
    s.brake = std::clamp(s.brake, 0.0f, 1.0f);
    state_ = s;
}

} // namespace fl
