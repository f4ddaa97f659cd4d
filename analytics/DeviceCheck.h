#pragma once
#include "platform/core/World.h"

#include <functional>
#include <memory>
#include <string>

namespace fl {

class Ping;

// Answers two questions on request: has the device more than 1024 MB of memory, and does a ping
// to the check's target come back in under `ping` milliseconds. Does nothing by itself.
class DeviceCheck : public Behaviour {
  public:
    using Callback = std::function<void(bool good, const Ping& ping)>;

    static inline Ref<DeviceCheck> Instance;

    float timeOut = 1.0f; // summed frame durations, one per one-second round
    float ping = 100.0f;  // milliseconds
    bool locked = false;
    float tempTime = 0;

    void onCreate() override;
    // A check cut short makes no callback, and a later check may start.
    void onDisabled() override;

    bool IsDeviceValid() const;
    // Starts a check towards the ping service's target; ignored (no callback) while one runs.
    void CheckInternet(Callback action);

    Sequence StartPing(std::string ip, Callback action);

    static void describe(Schema<DeviceCheck>& s);

  private:
    void PingFinished(const std::shared_ptr<Ping>& p, const Callback& action);
};

} // namespace fl
