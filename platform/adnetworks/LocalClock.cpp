/*
 * Reads the system clock until a pin is set, then repeats the pinned time; one mutex guards the
 * pin, so it can be moved while other threads read.
 */
#include "platform/adnetworks/LocalClock.h"

#include <mutex>
#include <optional>

namespace fl {
namespace {
std::mutex clockMutex;
std::optional<LocalClock::TimePoint> pinned;
} // namespace

LocalClock::TimePoint LocalClock::now() {
    std::lock_guard lock(clockMutex);
    return pinned ? *pinned : std::chrono::system_clock::now();
}

void LocalClock::setForTests(TimePoint t) {
    std::lock_guard lock(clockMutex);
    pinned = t;
}

void LocalClock::advanceForTests(Duration d) {
    std::lock_guard lock(clockMutex);
    // An unpinned clock is frozen at the present plus d; later calls add to that.
    pinned = (pinned ? *pinned : std::chrono::system_clock::now()) + d;
}

void LocalClock::useDeviceClock() {
    std::lock_guard lock(clockMutex);
    pinned.reset();
}

} // namespace fl
