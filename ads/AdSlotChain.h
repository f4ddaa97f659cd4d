#pragma once
#include "platform/adnetworks/AdTypes.h"

#include <memory>
#include <optional>
#include <string>

namespace fl {

class FullScreenAd;
class GoogleAdMobController;
enum class AnalyticsAdType;

// The main network's full-screen formats; each runs its own chain of slots 1 to 3.
enum class AdFamily { Interstitial, ImageInterstitial, Rewarded, RewardedInterstitial };

// One format's chain of three ad units. A request loads slot N; a failed load hands over to
// slot N + 1 (the interstitial formats' slot 1 first gives the second network one try when a
// show found nothing), slot 3 ends the chain. A shown ad that closes reloads its own slot; one
// that fails to show moves on. The held ad and the unit ids are the controller's fields.
// Main loop only, but for the ads' handlers, which hand their work to the main loop.
class AdSlotChain {
  public:
    AdSlotChain(GoogleAdMobController& owner, AdFamily family);

    void request(int n); // n = 1, 2 or 3
    std::shared_ptr<FullScreenAd> held() const;

  private:
    void loaded(int n, std::shared_ptr<FullScreenAd> ad, const std::optional<AdError>& error);
    void watch(FullScreenAd& ad, int n);
    void opened(int n);
    void closed(int n);
    void failedToShow(int n, const AdError& error);
    void paid(int n, const AdValue& value);
    const std::string& id(int n) const;
    std::string name(int n) const; // "Admob Interstitial ad2"
    bool interstitial() const;

    GoogleAdMobController& owner_;
    const AdFamily family_;
};

} // namespace fl
