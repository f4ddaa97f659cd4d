#pragma once

namespace fl {

// How a phone player steers: on-screen left and right buttons, tilting the device (read from the
// gyroscope), or an on-screen steering wheel.
enum class MobileInput { TouchButtons, Gyroscope, SteeringWheel };
const char* mobileInputName(MobileInput input); // "touch buttons", "gyroscope", "steering wheel"

// The vehicle kit's global mobile input mode: one setting for every vehicle, which the vehicle
// controller and the on-screen controls read every frame and the settings screens set. It lives as
// long as the game, not the scene, so a mode chosen in a menu holds in the mission. Keyboard and
// game controller on desktop work whatever the mode.
//
// Provided to the world like the device (world.get<MobileInputMode>()). Main thread only.
class MobileInputMode {
  public:
    static constexpr MobileInput kDefault = MobileInput::SteeringWheel;

    MobileInput mode() const { return mode_; }
    // Takes effect at once: readers see the new mode from their next look at it.
    void setMode(MobileInput mode);

  private:
    MobileInput mode_ = kDefault;
};

} // namespace fl
