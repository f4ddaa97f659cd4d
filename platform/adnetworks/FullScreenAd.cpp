/*
 * Tracks whether a loaded ad is used, destroyed or on screen, and hands each show to the network
 * core, which the ad references only weakly.
 */
#include "platform/adnetworks/FullScreenAd.h"

#include "platform/adnetworks/MainNetworkCore.h"
#include "platform/core/Log.h"

namespace fl {

FullScreenAd::FullScreenAd(std::weak_ptr<MainNetworkCore> core, AdFormat format, std::string unitId,
                           UnitBehaviour behaviour)
    : core_(std::move(core)), format_(format), unitId_(std::move(unitId)),
      behaviour_(std::move(behaviour)) {}

bool FullScreenAd::canShow() const {
    std::lock_guard lock(mutex_);
    return !used_ && !destroyed_;
}

void FullScreenAd::destroy() {
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        // onScreen_ is left alone, so an ad destroyed while showing still counts as on screen.
        destroyed_ = true;
    }
    Log::info("ad: " + std::string(adFormatName(format_)) + " " + unitId_ + " destroyed");
}

bool FullScreenAd::destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

bool FullScreenAd::onScreen() const {
    std::lock_guard lock(mutex_);
    return onScreen_;
}

void FullScreenAd::showAd(std::function<void(const Reward&)> onReward) {
    // The locked pointer keeps the core alive during the call. If it is gone, onReward is dropped
    // uncalled and failedToShow is not raised.
    if (auto core = core_.lock())
        core->show(shared_from_this(), std::move(onReward));
    else
        Log::info("ad: " + std::string(adFormatName(format_)) + " " + unitId_ +
                  " show ignored: the network is gone");
}

} // namespace fl
