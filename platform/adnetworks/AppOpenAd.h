#pragma once
#include "platform/adnetworks/FullScreenAd.h"

namespace fl {

// An app-open ad, shown when the player comes back to the app.
// Made by MainAdNetwork when a load fills.
class AppOpenAd final : public FullScreenAd {
  public:
    void show() { showAd(nullptr); }

  private:
    friend class MainNetworkCore;
    AppOpenAd(std::weak_ptr<MainNetworkCore> core, std::string unitId, UnitBehaviour behaviour)
        : FullScreenAd(std::move(core), AdFormat::AppOpen, std::move(unitId),
                       std::move(behaviour)) {}
};

} // namespace fl
