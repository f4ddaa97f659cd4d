#pragma once
#include "platform/adnetworks/FullScreenAd.h"

namespace fl {

// A rewarded ad: watching it to the end earns a reward.
// Made by MainAdNetwork when a load fills.
class RewardedAd final : public FullScreenAd {
  public:
    // onReward runs on the network's thread when the reward is earned, before the close.
    void show(std::function<void(const Reward&)> onReward) { showAd(std::move(onReward)); }

  private:
    friend class MainNetworkCore;
    RewardedAd(std::weak_ptr<MainNetworkCore> core, std::string unitId, UnitBehaviour behaviour)
        : FullScreenAd(std::move(core), AdFormat::Rewarded, std::move(unitId),
                       std::move(behaviour)) {}
};

} // namespace fl
