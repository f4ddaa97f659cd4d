#pragma once
#include "platform/adnetworks/AdNetworkConfig.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/SecondAdEvents.h"
#include "platform/adnetworks/TimedQueue.h"
#include "platform/core/Subsystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace fl {

enum class SecondBannerSize { Banner, Large, Rectangle, Smart };
enum class SecondBannerPosition { Top, Bottom };

// The second ad network as a local sandbox. It holds at most one interstitial and one rewarded
// video, each loaded on request, and raises all its events on the main loop, from update(),
// once they fall due on the game's unscaled clock. Its units are its formats in
// adnetworks.json ("interstitial", "rewarded-video", "banner"). Main thread only.
class SecondAdNetwork : public Subsystem {
  public:
    SecondAdNetwork(std::shared_ptr<AdScreen> screen, AdNetworkConfig config, uint64_t seed);
    ~SecondAdNetwork() override; // its ad, if one is up, leaves the screen

    // A diagnostic check of the integration; it only logs its findings.
    void validateIntegration();
    std::string pluginVersion() const;
    // Starts the network; initializationCompleted follows after the configured latency. Loads
    // asked for before that are served once it is done. An empty key fails initialisation and
    // with it every load.
    void init(const std::string& appKey);
    const std::optional<std::string>& appKey() const { return appKey_; } // what init was given
    bool initialized() const { return init_ == Init::Ready; }

    void loadInterstitial();
    bool isInterstitialReady() const { return interstitialReady_; }
    // Shows the held interstitial (showFailed when there is none).
    void showInterstitial();

    void loadRewardedVideo();
    bool isRewardedVideoAvailable() const { return rewardedAvailable_; }
    // Shows the held rewarded video (showFailed when there is none). The reward is earned by
    // watching to the end: ended and rewarded come just before closed.
    void showRewardedVideo();

    // A banner appears as soon as it loads, until destroyed; a new load replaces it.
    void loadBanner(SecondBannerSize size, SecondBannerPosition position);
    void destroyBanner();
    bool bannerVisible() const { return bannerVisible_; }
    // The size and place of the banner on screen (of the last load that filled).
    SecondBannerSize bannerSize() const { return bannerSize_; }
    SecondBannerPosition bannerPosition() const { return bannerPosition_; }
    // The next load of any format does not fill (it reports the format's load error); a
    // developer's switch for trying the no-fill paths in a running game.
    void failNextFill() { failNext_ = true; }
    // Asked at each load request (the device's reachability, in the game); while it says no,
    // every load fails with "No internet connection" (code 520). Unset: reachable.
    void setReachable(std::function<bool()> reachable) { reachable_ = std::move(reachable); }

    // The app was paused or resumed (the game forwards its pause hook).
    void setAppPaused(bool paused);
    bool appPaused() const { return paused_; }

    SecondAdEvents events;

    AdScreen& screen() { return *screen_; }
    double now() const { return now_; }
    // Main loop: raises every event due at or before t, in order; then the screen's focus
    // changes. update() calls it.
    void advanceTo(double t);

    void pollInput(World& world) override; // the frame's time: requests count from it
    void update(World& world) override;
    bool runsWhileHeld() const override { return true; } // its advert holds the game

  private:
    enum class Init { NotCalled, Pending, Ready, Failed };
    enum class Kind { Interstitial, RewardedVideo };
    struct Showing {
        Kind kind;
        uint64_t token;
        double shownAt;
        bool rewarded;
        UnitBehaviour behaviour;
        SecondAdInfo info;
    };

    UnitBehaviour unit(const char* format) const;
    SecondAdInfo info(const char* adUnit, const UnitBehaviour& b) const;
    bool draw(double fill);
    // When a load asked for now can start, or the error that stops it.
    std::optional<AdError> loadStart(double& start) const;
    void at(double due, std::function<void()> work) { queue_.push(due, std::move(work)); }
    // Puts the ad up and schedules its opening, impression, reward and close; false when
    // another ad is up.
    bool present(Kind kind, const char* format, const UnitBehaviour& b, const SecondAdInfo& info,
                 std::function<void()> opening);
    void showFailed(Kind kind, const AdError& error);
    void reward(Showing& s);
    void finish(uint64_t token);
    void click(uint64_t token);

    std::shared_ptr<AdScreen> screen_;
    AdNetworkConfig config_;
    std::mt19937_64 rng_;
    TimedQueue queue_;
    double now_ = 0;

    Init init_ = Init::NotCalled;
    double readyAt_ = 0;
    std::optional<std::string> appKey_;
    bool interstitialReady_ = false;
    bool rewardedAvailable_ = false;
    bool bannerVisible_ = false;
    SecondBannerSize bannerSize_ = SecondBannerSize::Banner;
    SecondBannerPosition bannerPosition_ = SecondBannerPosition::Bottom;
    bool failNext_ = false;
    std::function<bool()> reachable_;
    uint64_t bannerLoad_ = 0; // a destroy or a new load makes older results stale
    bool paused_ = false;
    std::optional<Showing> showing_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0); // the screen's controls check it
};

} // namespace fl
