#include "platform/device/SystemMemory.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(SystemMemory, TheTotalIsReadFromTheSystemsReport) {
    struct Case {
        const char* text;
        std::optional<int> mb;
    };
    const Case cases[] = {
        {"MemTotal:       24678064 kB\nMemFree:        12086340 kB\n", 24099},
        {"MemFree: 1 kB\nMemTotal: 1049600 kB", 1025}, // not first, no final newline
        {"MemTotal: 1048576 kB\n", 1024},
        {"MemTotal: 1049599 kB\n", 1024}, // whole megabytes, rounded down
        {"MemTotal:\t2048 kB\r\n", 2},
        {"", std::nullopt},
        {"MemFree: 100 kB\n", std::nullopt},
        {"MemTotal: lots kB\n", std::nullopt},
        {"MemTotal: -5 kB\n", std::nullopt},
        {"MemTotal: 1024 MB\n", std::nullopt},                 // not the unit the system writes
        {"MemTotal: 99999999999999999999 kB\n", std::nullopt}, // does not fit
        {"MemTotal: 9999999999999 kB\n", std::nullopt},        // more megabytes than an int holds
    };
    for (const Case& c : cases) EXPECT_EQ(parseMemTotalMB(c.text), c.mb) << c.text;
}

TEST(SystemMemory, TheDeviceReportsTheSystemUnlessASettingSaysOtherwise) {
    const auto system = readSystemMemoryMB();
    ASSERT_TRUE(system.has_value()) << "this machine has a /proc/meminfo";
    EXPECT_EQ(Device().systemMemoryMB(), *system);
    EXPECT_EQ(Device(DeviceSettings{"id", Reachability::Local, 1025}).systemMemoryMB(), 1025);
}

} // namespace
} // namespace fl
