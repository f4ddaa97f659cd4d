/*
 * Checks what Device reports by default, what it takes from its settings and what it records when
 * asked to act. One test hands the device to a World and looks it up as a service; the others use
 * it alone on the stack. Log lines are static state shared between tests, so the fixture empties
 * them before each one.
 */
#include "platform/device/Device.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <memory>

namespace fl {
namespace {

class DeviceTest : public ::testing::Test {
  protected:
    // A new fixture is built for each test. Without the clear, lines from an earlier test would
    // add to the two that the address test counts.
    DeviceTest() {
        Log::setQuiet(true);
        Log::clear();
    }
    World world;
};

TEST_F(DeviceTest, DefaultsDescribeAConnectedPhone) {
    Device& d = world.add(std::make_unique<Device>());
    EXPECT_EQ(d.appIdentifier(), "com.firelane.rescue");
    EXPECT_EQ(d.reachability(), Reachability::Local);
    EXPECT_TRUE(d.reachable());
    EXPECT_GT(d.systemMemoryMB(), 1024);
    EXPECT_EQ(d.sleepTimeout(), SleepTimeout::System);
    EXPECT_FALSE(d.quitRequested());
    EXPECT_EQ(world.service<Device>(), &d);
}

TEST_F(DeviceTest, SettingsComeFromTheRunner) {
    Device d(DeviceSettings{"org.example.test", Reachability::None, 1024});
    EXPECT_EQ(d.appIdentifier(), "org.example.test");
    EXPECT_FALSE(d.reachable());
    EXPECT_EQ(d.systemMemoryMB(), 1024);
    d.setReachability(Reachability::Carrier);
    EXPECT_TRUE(d.reachable());
}

TEST_F(DeviceTest, OpeningAnAddressIsLoggedRecordedAndHandedToTheLauncherOnly) {
    Device d;
    // No launcher is set yet, so this address is logged and recorded but missing from `launched`.
    d.openAddress("market://details?id=com.firelane.rescue");
    std::vector<std::string> launched;
    d.launch = [&](const std::string& url) { launched.push_back(url); };
    d.openAddress("http://127.0.0.1/privacy");
    EXPECT_EQ(d.openedAddresses(),
              (std::vector<std::string>{"market://details?id=com.firelane.rescue",
                                        "http://127.0.0.1/privacy"}));
    EXPECT_EQ(launched, (std::vector<std::string>{"http://127.0.0.1/privacy"}));
    auto lines = Log::lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "open address: market://details?id=com.firelane.rescue");
    EXPECT_EQ(lines[1], "open address: http://127.0.0.1/privacy");
}

TEST_F(DeviceTest, QuitSleepAndVibrationAreRecorded) {
    Device d;
    d.setSleepTimeout(SleepTimeout::Never);
    d.vibrate();
    d.vibrate();
    // Vibrations are counted, two calls giving 2, while asking twice to quit still reads as one
    // flag.
    d.quit();
    d.quit();
    EXPECT_EQ(d.sleepTimeout(), SleepTimeout::Never);
    EXPECT_EQ(d.vibrationCount(), 2);
    EXPECT_TRUE(d.quitRequested());
}

} // namespace
} // namespace fl
