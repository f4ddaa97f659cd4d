/*
 * Holds the input mode and names it for the log.
 */
#include "platform/vehicle/MobileInputMode.h"

#include "platform/core/Log.h"

#include <string>

namespace fl {

const char* mobileInputName(MobileInput input) {
    switch (input) {
    case MobileInput::TouchButtons:
        return "touch buttons";
    case MobileInput::Gyroscope:
        return "gyroscope";
    case MobileInput::SteeringWheel:
        return "steering wheel";
    }
    // Reached only by a value outside the enum.
    return "?";
}

void MobileInputMode::setMode(MobileInput mode) {
    // Setting the same mode again changes nothing and logs nothing.
    if (mode == mode_) return;
    mode_ = mode;
    Log::info(std::string("vehicle kit: mobile input ") + mobileInputName(mode));
}

} // namespace fl
