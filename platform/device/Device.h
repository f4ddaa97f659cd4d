#pragma once
#include "platform/core/Subsystem.h"
#include "platform/device/DeviceSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace fl {

enum class SleepTimeout { Never, System };

// The application and the device: open an address, quit, identity, sleep timeout, memory,
// reachability, vibration. Nothing here touches the network or launches a program on its own:
// every request is logged and recorded, and the windowed runner may set `launch` to hand
// addresses to the system browser.
class Device : public Subsystem {
  public:
    explicit Device(DeviceSettings settings = {});

    const DeviceSettings& settings() const { return settings_; }
    const std::string& appIdentifier() const { return settings_.appId; }
    Reachability reachability() const { return settings_.reachability; }
    bool reachable() const { return settings_.reachability != Reachability::None; }
    void setReachability(Reachability r) { settings_.reachability = r; }
    // The setting when one is given, else the system's total (0 when it cannot be read, which
    // is logged once).
    int systemMemoryMB() const { return memoryMB_; }

    // Logs "open address: URL", records it, and passes it to `launch` when one is set.
    void openAddress(const std::string& url);
    const std::vector<std::string>& openedAddresses() const { return opened_; }
    std::function<void(const std::string&)> launch;

    // Asks the runner to end the game after this frame.
    void quit();
    bool quitRequested() const { return quitRequested_; }

    void setSleepTimeout(SleepTimeout t) { sleepTimeout_ = t; }
    SleepTimeout sleepTimeout() const { return sleepTimeout_; }

    void vibrate() { ++vibrations_; }
    int vibrationCount() const { return vibrations_; }

    // The pointer on desktop: shown or hidden, free or held in the window.
    void setCursorVisible(bool v) { cursorVisible_ = v; }
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorLocked(bool l) { cursorLocked_ = l; }
    bool cursorLocked() const { return cursorLocked_; }

  private:
    DeviceSettings settings_;
    int memoryMB_ = 0;
    std::vector<std::string> opened_;
    bool quitRequested_ = false;
    SleepTimeout sleepTimeout_ = SleepTimeout::System;
    int vibrations_ = 0;
    bool cursorVisible_ = true;
    bool cursorLocked_ = false;
};

} // namespace fl
