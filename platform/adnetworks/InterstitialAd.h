#pragma once
#include "platform/adnetworks/FullScreenAd.h"

namespace fl {

// An interstitial, a full-screen ad between two screens.
// Made by MainAdNetwork when a load fills.
class InterstitialAd final : public FullScreenAd {
  public:
    void show() { showAd(nullptr); }

  private:
    friend class MainNetworkCore;
    InterstitialAd(std::weak_ptr<MainNetworkCore> core, std::string unitId, UnitBehaviour behaviour)
        : FullScreenAd(std::move(core), AdFormat::Interstitial, std::move(unitId),
                       std::move(behaviour)) {}
};

} // namespace fl
