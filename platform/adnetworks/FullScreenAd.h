#pragma once
#include "platform/adnetworks/AdEvent.h"
#include "platform/adnetworks/AdNetworkConfig.h"
#include "platform/adnetworks/AdTypes.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace fl {

class MainNetworkCore;

// A loaded full-screen ad of the main network (app-open, interstitial, rewarded, rewarded
// interstitial). It can be shown once: after a show or a destroy, canShow() is false and a show
// does nothing. Its events come on the network's thread. Any thread.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }

    // True until the ad has been shown (or a show was tried) or destroyed.
    bool canShow() const;
    // Releases the ad; a second destroy does nothing. An ad on screen stays up until it closes
    // and still reports its close, as the phone keeps showing what it shows.
    void destroy();
    bool destroyed() const;
    bool onScreen() const;

    AdEvent<> opened; // full-screen content is up
    AdEvent<> closed;
    AdEvent<> impressionRecorded;
    AdEvent<> clicked;
    AdEvent<AdError> failedToShow;
    AdEvent<AdValue> paid;

  protected:
    FullScreenAd(std::weak_ptr<MainNetworkCore> core, AdFormat format, std::string unitId,
                 UnitBehaviour behaviour);
    // onReward: the rewarded formats' callback, run on the network's thread when the reward
    // is earned, just before the close.
    void showAd(std::function<void(const Reward&)> onReward);

  private:
    friend class MainNetworkCore;

    const std::weak_ptr<MainNetworkCore> core_;
    const AdFormat format_;
    const std::string unitId_;
    const UnitBehaviour behaviour_;

    mutable std::mutex mutex_;
    bool used_ = false;
    bool destroyed_ = false;
    bool onScreen_ = false;
    bool rewarded_ = false;
    uint64_t token_ = 0;
    double shownAt_ = 0;
    std::function<void(const Reward&)> onReward_;
};

} // namespace fl
