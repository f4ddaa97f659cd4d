#pragma once
#include "platform/adnetworks/AdEvent.h"
#include "platform/core/World.h"

#include <optional>
#include <string>

namespace fl {

class SecondAdNetwork;
struct AdError;
struct SecondAdPlacement;

// The second ad network's adapter: starts its SDK, keeps one interstitial and one rewarded
// video loading, shows them for the facade and pays the rewarded video's reward. It raises and
// lowers the main controller's shared flags around its own full-screen ads. The SDK raises its
// events on the main loop, so every handler runs there.
class ISAds : public Behaviour {
  public:
    // Scene-set. Unset (absent from the scene): the fallback test key takes its place when the
    // adapter is enabled. An empty key is passed on as it is.
    std::optional<std::string> appKey;
    std::string fallbackAppKey; // scene-set: the test app key, 8 hexadecimal characters

    // Each time it becomes enabled: the key is settled and, the first time only, every handler
    // is subscribed.
    void onEnabled() override;
    // First enabled (by the facade once the remote settings are in): starts the SDK.
    void onStart() override;
    void onAppPause(bool paused) override;

    void LoadSDKNow();
    void LoadIronSourceInterstitial();
    void ShowIronSourceInterstitial();
    void ShowRewardedVideo();
    void ShowIronSourceRewardedVideo();
    void ShowIronSourceBanner();
    void HideIronSourceBanner();

    static void describe(Schema<ISAds>& s);

  private:
    SecondAdNetwork& sdk() const;
    void subscribeHandlers();
    // Subscribes a handler that runs (inside the dispatch guard) while this adapter exists.
    template <class... A>
    void on(AdEvent<A...>& event, const char* name, void (ISAds::*h)(const A&...));
    // A handler that only writes its diagnostic line: the event's name and what it carries.
    template <class... A> void logOnly(AdEvent<A...>& event, const char* name);

    // The handlers that do more than log.
    void RewardedVideoAdRewardedEvent(const SecondAdPlacement& placement);
    void RewardedVideoAdShowFailedEvent(const AdError& error);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdClosedDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdClosedEvent();

    bool subscribed_ = false;
};

} // namespace fl
