#pragma once
#include "platform/core/Subsystem.h"
#include "platform/device/Ping.h"
#include "platform/device/PingSettings.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace fl {

// The device's ping: an ICMP echo through an unprivileged datagram ICMP socket, where the kernel
// allows one (Linux: the user's group within net.ipv4.ping_group_range). Where it does not, or
// the address is refused, the ping is done at once with no reply and a reason. Replies are read
// at step 6 of each frame; the round trip is the kernel's receive time minus the send time, so
// the frame rate does not inflate it. Main thread only; nothing happens in a frame without a
// ping in flight.
class PingService : public Subsystem {
  public:
    explicit PingService(PingSettings settings = {});
    ~PingService() override;

    const PingSettings& settings() const { return settings_; }

    // `ip` is a dotted-quad IPv4 address. Tests override this to answer by hand.
    virtual std::shared_ptr<Ping> start(const std::string& ip);

    void update(World& world) override;

  private:
    struct InFlight {
        std::shared_ptr<Ping> ping;
        int fd;
        uint16_t sequence;
        std::chrono::steady_clock::time_point given;
        long long sentNs; // CLOCK_REALTIME, as the kernel's receive stamps are
    };
    PingSettings settings_;
    std::vector<InFlight> inFlight_;
    uint16_t sequence_ = 0;
    bool unavailableLogged_ = false;
};

} // namespace fl
