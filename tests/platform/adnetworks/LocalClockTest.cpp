/*
 * Checks that a pinned clock stays put, moves when told to and returns to the device's time.
 */
#include "platform/adnetworks/LocalClock.h"

#include <gtest/gtest.h>

namespace fl {
namespace {
using namespace std::chrono_literals;

TEST(LocalClock, TestsPinAndMoveItAndReleaseItBackToTheDevice) {
    const auto ten = LocalClock::TimePoint{} + 10h;
    LocalClock::setForTests(ten);
    EXPECT_EQ(LocalClock::now(), ten);
    EXPECT_EQ(LocalClock::now(), ten) << "a pinned clock does not move by itself";
    LocalClock::advanceForTests(4h - 1s);
    EXPECT_EQ(LocalClock::now(), ten + 4h - 1s);
    LocalClock::useDeviceClock();
    // Read before LocalClock::now(), so the clock under test may be slightly later but not
    // earlier.
    const auto device = std::chrono::system_clock::now();
    EXPECT_LE(LocalClock::now() - device, 1min);
    EXPECT_GE(LocalClock::now(), device);
}

} // namespace
} // namespace fl
