/*
 * Forwards the network's calls to a shared core, which does the work, and ties that core to the
 * game's frame. Loads of all full-screen formats go through one core entry, told apart by their
 * format, with the typed callback wrapped on the way in. Within a frame, pollInput sets the clock
 * first, so that new requests count from the frame's time; update then lets the network's thread
 * deliver what is due, and the screen raises its focus changes last.
 */
#include "platform/adnetworks/MainAdNetwork.h"

#include "platform/adnetworks/MainNetworkCore.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"

namespace fl {
namespace {
// The core reports every loaded ad as a FullScreenAd; this turns it back into the type the caller
// asked for. The static cast checks nothing at run time, so a loader must pass the AdFormat for
// which the core builds exactly Ad. After a failed load the null pointer stays null and the error
// passes through unchanged.
template <class Ad> MainNetworkCore::FullScreenLoaded cast(MainAdNetwork::LoadCallback<Ad> done) {
    return [done = std::move(done)](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
        if (done) done(std::static_pointer_cast<Ad>(std::move(ad)), std::move(e));
    };
}
} // namespace

MainAdNetwork::MainAdNetwork(std::shared_ptr<AdScreen> screen, AdNetworkConfig config,
                             uint64_t seed)
    : core_(std::make_shared<MainNetworkCore>(std::move(screen), std::move(config), seed)) {
    // Done here and not in the core's constructor: attach uses weak_from_this, which stays empty
    // until make_shared has handed the core to its shared_ptr.
    core_->attach();
}

MainAdNetwork::~MainAdNetwork() {
    // Stopped explicitly because dropping core_ may not end the core at once: a screen callback
    // that has just locked its weak pointer holds it a little longer.
    core_->stop();
}

void MainAdNetwork::setIosAppPauseOnBackground(bool pause) {
    core_->setIosAppPauseOnBackground(pause);
}
bool MainAdNetwork::iosAppPauseOnBackground() const {
    return core_->iosAppPauseOnBackground();
}
void MainAdNetwork::setRequestConfiguration(RequestConfiguration configuration) {
    core_->setRequestConfiguration(std::move(configuration));
}
RequestConfiguration MainAdNetwork::requestConfiguration() const {
    return core_->requestConfiguration();
}
void MainAdNetwork::initialize(std::function<void(const InitStatus&)> onComplete) {
    core_->initialize(std::move(onComplete));
}
AdEvent<AppState>& MainAdNetwork::appStateChanged() {
    return core_->appStateChanged;
}

void MainAdNetwork::loadAppOpenAd(const std::string& unitId, ScreenOrientation orientation,
                                  const AdRequest& request, LoadCallback<AppOpenAd> done) {
    (void)orientation; // the game is landscape only; the sandbox serves one layout
    core_->loadFullScreen(AdFormat::AppOpen, unitId, request, cast(std::move(done)));
}
void MainAdNetwork::loadInterstitialAd(const std::string& unitId, const AdRequest& request,
                                       LoadCallback<InterstitialAd> done) {
    core_->loadFullScreen(AdFormat::Interstitial, unitId, request, cast(std::move(done)));
}
void MainAdNetwork::loadRewardedAd(const std::string& unitId, const AdRequest& request,
                                   LoadCallback<RewardedAd> done) {
    core_->loadFullScreen(AdFormat::Rewarded, unitId, request, cast(std::move(done)));
}
void MainAdNetwork::loadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                               LoadCallback<RewardedInterstitialAd> done) {
    core_->loadFullScreen(AdFormat::RewardedInterstitial, unitId, request, cast(std::move(done)));
}

std::shared_ptr<BannerView> MainAdNetwork::createBannerView(const std::string& unitId, AdSize size,
                                                            AdPosition position) {
    return core_->createBanner(unitId, size, position, 0, 0);
}
std::shared_ptr<BannerView> MainAdNetwork::createBannerView(const std::string& unitId, AdSize size,
                                                            int x, int y) {
    return core_->createBanner(unitId, size, AdPosition::Custom, x, y);
}
std::vector<std::shared_ptr<BannerView>> MainAdNetwork::banners() const {
    return core_->banners();
}
void MainAdNetwork::banners(std::vector<std::shared_ptr<BannerView>>& out) const {
    core_->banners(out);
}

void MainAdNetwork::failNextFill() {
    core_->failNextFill();
}

void MainAdNetwork::setReachable(std::function<bool()> reachable) {
    core_->setReachable(std::move(reachable));
}

void MainAdNetwork::openAdInspector(std::function<void(const std::optional<AdError>&)> onClosed) {
    core_->openAdInspector(std::move(onClosed));
}

void MainAdNetwork::runOnMainThread(std::function<void()> work) {
    MainThread::post(std::move(work));
}

AdScreen& MainAdNetwork::screen() {
    return core_->screen();
}
const std::shared_ptr<AdScreen>& MainAdNetwork::sharedScreen() const {
    return core_->screenPtr();
}

double MainAdNetwork::now() const {
    return core_->thread().now();
}

void MainAdNetwork::advanceTo(double t) {
    MainThread::check("advancing the main ad network");
    core_->thread().advanceTo(t);
    // Follows advanceTo on the thread, so focus changes from shows and closes made during this
    // step are included.
    core_->screen().deliverFocusChanges();
}

void MainAdNetwork::pollInput(World& world) {
    // With the frame at 10.0, a load with a latency of 0.5 requested in this frame falls due at
    // 10.5.
    core_->thread().setClock(world.time().unscaledTime);
}

void MainAdNetwork::update(World& world) {
    advanceTo(world.time().unscaledTime);
}

} // namespace fl
