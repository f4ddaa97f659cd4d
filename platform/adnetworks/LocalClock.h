#pragma once
#include <chrono>

namespace fl {

// The device's date and time, for expiry times that are about the calendar (an app-open ad
// is offered for four hours after it loaded), not about the game's clock. Tests pin it.
// Any thread.
class LocalClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Duration = std::chrono::system_clock::duration;

    static TimePoint now();

    // From now on the clock stands at `t` until moved or released.
    static void setForTests(TimePoint t);
    static void advanceForTests(Duration d); // pins the clock first if it was not
    static void useDeviceClock();            // back to the device's own clock
};

} // namespace fl
