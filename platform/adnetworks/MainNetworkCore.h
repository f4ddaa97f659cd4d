#pragma once
#include "platform/adnetworks/AdEvent.h"
#include "platform/adnetworks/AdNetworkConfig.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/AdTypes.h"
#include "platform/adnetworks/SdkThread.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fl {

class BannerView;
class FullScreenAd;

// The main network's state and behaviour, shared by MainAdNetwork and the ad objects it hands
// out (which hold it weakly, so an ad that outlives the network does nothing). Every callback
// runs on its SdkThread. No lock is held while game code runs.
class MainNetworkCore : public std::enable_shared_from_this<MainNetworkCore> {
  public:
    using FullScreenLoaded =
        std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

    MainNetworkCore(std::shared_ptr<AdScreen> screen, AdNetworkConfig config, uint64_t seed);
    // Once the core is owned by a shared_ptr: starts following the screen's focus.
    void attach();
    // Stops the thread; nothing is delivered afterwards.
    void stop() { thread_.stop(); }

    SdkThread& thread() { return thread_; }
    AdScreen& screen() { return *screen_; }
    const std::shared_ptr<AdScreen>& screenPtr() const { return screen_; }
    const AdNetworkConfig& config() const { return config_; }

    void setIosAppPauseOnBackground(bool pause);
    bool iosAppPauseOnBackground() const;
    void setRequestConfiguration(RequestConfiguration configuration);
    RequestConfiguration requestConfiguration() const;
    void initialize(std::function<void(const InitStatus&)> onComplete);
    AdEvent<AppState> appStateChanged;

    void loadFullScreen(AdFormat format, const std::string& unitId, const AdRequest& request,
                        FullScreenLoaded done);
    void show(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> onReward);

    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                             AdPosition position, int x, int y);
    std::vector<std::shared_ptr<BannerView>> banners() const;
    void banners(std::vector<std::shared_ptr<BannerView>>& out) const;
    void loadBanner(const std::shared_ptr<BannerView>& view, const AdRequest& request);
    void clickBanner(const std::shared_ptr<BannerView>& view);

    void openAdInspector(std::function<void(const std::optional<AdError>&)> onClosed);
    void failNextFill();
    // Asked at each request; while it says no, every load fails with a network error.
    void setReachable(std::function<bool()> reachable);

  private:
    bool reachable() const;
    bool draw(double fill); // one draw of the seeded generator per request
    void finishShow(const std::shared_ptr<FullScreenAd>& ad);
    void grantReward(const std::shared_ptr<FullScreenAd>& ad);
    void closeBannerPage(const std::shared_ptr<BannerView>& view);

    const std::shared_ptr<AdScreen> screen_;
    const AdNetworkConfig config_;

    mutable std::mutex mutex_;
    std::mt19937_64 rng_;
    bool iosPause_ = false;
    bool failNext_ = false;
    RequestConfiguration requestConfiguration_;
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::function<bool()> reachable_;

    SdkThread thread_; // last: stopped before the rest goes
};

} // namespace fl
