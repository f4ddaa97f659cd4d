/*
 * Times one ping at a time and reads the device's memory size. CheckInternet takes the lock and
 * starts the StartPing sequence, which waits in one-second rounds until the ping is done or
 * tempTime reaches timeOut; PingFinished then frees the lock and calls back.
 */
#include "analytics/DeviceCheck.h"

#include "platform/device/Device.h"
#include "platform/device/PingService.h"

#include <cmath>

namespace fl {

void DeviceCheck::describe(Schema<DeviceCheck>& s) {
    s.field("timeOut", &DeviceCheck::timeOut).field("ping", &DeviceCheck::ping);
}

void DeviceCheck::onCreate() {
    if (!Instance) Instance = this;
}

void DeviceCheck::onDisabled() {
    locked = false;
    tempTime = 0;
}

bool DeviceCheck::IsDeviceValid() const {
    return world().get<Device>().systemMemoryMB() > 1024;
}

void DeviceCheck::CheckInternet(Callback action) {
    if (locked) return;
    locked = true;
    startSequence("StartPing",
                  StartPing(world().get<PingService>().settings().target, std::move(action)));
}

Sequence DeviceCheck::StartPing(std::string ip, Callback action) {
    // One wait object, reused every round.
    const WaitSeconds oneSecond = seconds(1);
    std::shared_ptr<Ping> p = world().get<PingService>().start(ip);
    while (!p->isDone() && tempTime < timeOut) {
        tempTime += time().deltaTime;
        co_await oneSecond;
    }
    PingFinished(p, action);
}

void DeviceCheck::PingFinished(const std::shared_ptr<Ping>& p, const Callback& action) {
    // The lock and the sum are reset before the callback runs, so the callback can itself start
    // another check; `spent` keeps the sum for the comparison below.
    locked = false;
    Log::info("Ping is : " + std::to_string(p->time()));
    const float spent = tempTime;
    tempTime = 0;
    // A ping that got no reply has no time to compare: it is never a good connection.
    if (spent < timeOut && p->replied())
        action(ping > static_cast<float>(p->time()), *p);
    else
        action(false, *p);
}

} // namespace fl
