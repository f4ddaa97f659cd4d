#pragma once
#include "platform/adnetworks/AdEvent.h"
#include "platform/adnetworks/AdNetworkConfig.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/AdTypes.h"
#include "platform/adnetworks/AppOpenAd.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/InterstitialAd.h"
#include "platform/adnetworks/RewardedAd.h"
#include "platform/adnetworks/RewardedInterstitialAd.h"
#include "platform/core/Subsystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fl {

class MainNetworkCore;

// The main ad network as a local sandbox. Like the real SDK it raises EVERY callback (init,
// load results, ad and banner events, app state, inspector) on a thread of its own, so game
// code must hand its reactions to the main loop (runOnMainThread). The thread follows the
// game's unscaled clock: each frame update() lets it deliver what fell due by the frame's time
// and waits until it has. What each unit does comes from AdNetworkConfig, with fills drawn from
// a generator seeded once, so a run with the same seed repeats exactly. Any thread, but for
// the frame hooks and advanceTo (main loop).
//
// Add it to the world after SecondAdNetwork (both on one AdScreen): then the app-state change
// that a close of the second network's ad causes is delivered in the frame of that close.
class MainAdNetwork : public Subsystem {
  public:
    // The ad, or nothing and an error, or (a unit configured so) neither.
    template <class Ad>
    using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

    MainAdNetwork(std::shared_ptr<AdScreen> screen, AdNetworkConfig config, uint64_t seed);
    ~MainAdNetwork() override; // stops the thread: nothing is delivered afterwards

    // Pauses the app during full-screen ads on the other phone platform; kept, no effect here.
    void setIosAppPauseOnBackground(bool pause);
    bool iosAppPauseOnBackground() const;
    // Applied before initialisation; kept for whoever checks it.
    void setRequestConfiguration(RequestConfiguration configuration);
    RequestConfiguration requestConfiguration() const;
    // onComplete runs on the network's thread once initialisation is done.
    void initialize(std::function<void(const InitStatus&)> onComplete);
    // Background when a full-screen ad of either network (or the player) takes the focus,
    // Foreground when it comes back; raised on the network's thread.
    AdEvent<AppState>& appStateChanged();

    // Loads: the result arrives on the network's thread after the unit's latency.
    void loadAppOpenAd(const std::string& unitId, ScreenOrientation orientation,
                       const AdRequest& request, LoadCallback<AppOpenAd> done);
    void loadInterstitialAd(const std::string& unitId, const AdRequest& request,
                            LoadCallback<InterstitialAd> done);
    void loadRewardedAd(const std::string& unitId, const AdRequest& request,
                        LoadCallback<RewardedAd> done);
    void loadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                    LoadCallback<RewardedInterstitialAd> done);

    // A banner view at one of the positions, or at x, y (AdPosition::Custom). Nothing loads
    // until load() is called on it.
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size,
                                                 AdPosition position);
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size, int x,
                                                 int y);
    // Views made and not destroyed (for the renderer and for tests).
    std::vector<std::shared_ptr<BannerView>> banners() const;
    // The same into `out` (emptied first), keeping its capacity: for a look every frame.
    void banners(std::vector<std::shared_ptr<BannerView>>& out) const;

    // The next load of any unit does not fill (it reports the unit's load error); a developer's
    // switch for trying the no-fill paths in a running game.
    void failNextFill();

    // Asked at each load request (the device's reachability, in the game); while it says no,
    // every load fails with the network error ("Network error.", code 2). Unset: reachable.
    void setReachable(std::function<bool()> reachable);

    // onClosed gets the error when the inspector cannot open, nothing when it opened.
    void openAdInspector(std::function<void(const std::optional<AdError>&)> onClosed);

    // Runs `work` on the main loop at the next frame (MainThread::post).
    void runOnMainThread(std::function<void()> work);

    AdScreen& screen();
    const std::shared_ptr<AdScreen>& sharedScreen() const;

    // The network's clock, in seconds of unscaled game time.
    double now() const;
    // Main loop: delivers everything due at or before t, on the network's thread, and returns
    // when that is done; then raises the screen's focus changes. update() calls it.
    void advanceTo(double t);

    void pollInput(World& world) override; // the frame's time: requests count from it
    void update(World& world) override;
    bool runsWhileHeld() const override { return true; } // its advert holds the game

  private:
    std::shared_ptr<MainNetworkCore> core_;
};

} // namespace fl
