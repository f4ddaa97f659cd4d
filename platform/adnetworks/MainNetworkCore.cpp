/*
 * Plays the part of the ad network: requests become timed tasks on the network's own thread, and
 * those tasks raise the events and run the game's callbacks. A load settles its outcome when it is
 * requested and reports it after the unit's latency. A show or a banner tap takes the shared
 * screen with present, keeps the token it gets, and gives the screen back with dismiss on closing.
 * The core's mutex guards its switches, generator and banner list, while each ad or view has a
 * mutex for its own state. Locks are released before game code or the screen is called, so that a
 * handler can call back in.
 */
#include "platform/adnetworks/MainNetworkCore.h"

#include "platform/adnetworks/AppOpenAd.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/InterstitialAd.h"
#include "platform/adnetworks/RewardedAd.h"
#include "platform/adnetworks/RewardedInterstitialAd.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <exception>

namespace fl {
namespace {

std::string describe(AdFormat format, const std::string& unitId) {
    return std::string(adFormatName(format)) + " " + unitId;
}

// Keywords "a" and "b" give "a, b". The separator depends on the text so far, so an empty first
// keyword adds none, and a list holding only empty keywords reads "none" like an empty list.
std::string keywords(const AdRequest& request) {
    std::string out;
    for (auto& k : request.keywords) out += (out.empty() ? "" : ", ") + k;
    return out.empty() ? "none" : out;
}

bool isRewarded(AdFormat format) {
    return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

// to_string writes six decimals, so 2.5 comes as "2.500000" and is cut to "2.5". For 10 the cut
// stops at the point, "10.", which is then dropped; the point also protects the zeros of whole
// numbers such as 100.
std::string amountText(double amount) {
    std::string s = std::to_string(amount);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Game code runs on the network's thread; an error in it is logged, never fatal.
template <class F, class... A> void callGame(const char* what, const F& f, const A&... args) {
    // Callbacks are optional, and calling an empty std::function would throw
    // std::bad_function_call.
    if (!f) return;
    try {
        f(args...);
    } catch (const std::exception& e) {
        Log::error(std::string("ad ") + what + " callback: " + e.what());
    }
}

const AdError kAnotherAdUp{3, "Another full-screen ad is already showing."};
const AdError kNetworkError{2, "Network error."};
constexpr int kInvalidRequest = 1;

} // namespace

MainNetworkCore::MainNetworkCore(std::shared_ptr<AdScreen> screen, AdNetworkConfig config,
                                 uint64_t seed)
    : screen_(std::move(screen)), config_(std::move(config)), rng_(seed) {}

void MainNetworkCore::attach() {
    // The app's state follows the focus, whichever network took it: a full-screen ad sends the
    // app to the background and its close brings it back.
    screen_->watchFocus([weak = weak_from_this()](bool hasFocus) {
        // The screen is shared and may outlive this core, so its watcher holds the core weakly and
        // does nothing once it is gone.
        if (auto core = weak.lock())
            core->thread_.scheduleNow([c = core.get(), hasFocus] {
                // The task takes a plain pointer: a shared one, waiting in the core's own queue,
                // would keep the core alive through itself.
                c->appStateChanged.raise(hasFocus ? AppState::Foreground : AppState::Background);
            });
    });
}

bool MainNetworkCore::draw(double fill) {
    std::lock_guard lock(mutex_);
    // Since u stays below 1 and the comparison below is strict, a fill of 1 always passes it and a
    // fill of 0 never does; with 0.25, a draw of 0.2 fills and 0.25 does not.
    const double u = static_cast<double>(rng_() >> 11) * 0x1.0p-53; // [0, 1)
    // The draw is made either way, so a forced failure leaves later fills as they were.
    if (failNext_) {
        // Used up by the next draw, whether that is for a full-screen ad or a banner, and even if
        // that load then fails for being offline.
        failNext_ = false;
        return false;
    }
    return u < fill;
}

void MainNetworkCore::failNextFill() {
    std::lock_guard lock(mutex_);
    failNext_ = true;
}

void MainNetworkCore::setReachable(std::function<bool()> reachable) {
    std::lock_guard lock(mutex_);
    reachable_ = std::move(reachable);
}

bool MainNetworkCore::reachable() const {
    std::function<bool()> f;
    {
        // Only the copy is made under the lock. The callback is game code and may itself call into
        // the network, which would block on mutex_ if it were still held.
        std::lock_guard lock(mutex_);
        f = reachable_;
    }
    return !f || f();
}

void MainNetworkCore::setIosAppPauseOnBackground(bool pause) {
    std::lock_guard lock(mutex_);
    iosPause_ = pause;
}

bool MainNetworkCore::iosAppPauseOnBackground() const {
    std::lock_guard lock(mutex_);
    return iosPause_;
}

void MainNetworkCore::setRequestConfiguration(RequestConfiguration configuration) {
    // Logged before the move below, which would leave the list of devices empty.
    Log::info("ad: main network request configuration: " +
              std::to_string(configuration.testDeviceIds.size()) + " test device(s)");
    std::lock_guard lock(mutex_);
    requestConfiguration_ = std::move(configuration);
}

RequestConfiguration MainNetworkCore::requestConfiguration() const {
    std::lock_guard lock(mutex_);
    return requestConfiguration_;
}

void MainNetworkCore::initialize(std::function<void(const InitStatus&)> onComplete) {
    Log::info("ad: main network initialising");
    // Each call schedules its own completion, and loads do not wait for it.
    thread_.schedule(thread_.now() + config_.initLatency("main"), [done = std::move(onComplete)] {
        Log::info("ad: main network initialised");
        callGame("initialisation", done, InitStatus{});
    });
}

void MainNetworkCore::loadFullScreen(AdFormat format, const std::string& unitId,
                                     const AdRequest& request, FullScreenLoaded done) {
    const UnitBehaviour b = config_.unit("main", adFormatName(format), unitId);
    // Drawn at the request, not when the result is due, so the order of requests alone decides
    // which draw each one gets, whatever their latencies. An offline request or one with an empty
    // id takes its draw too, which keeps later fills the same.
    const bool fills = draw(b.fill);
    const bool online = reachable();
    const std::string what = describe(format, unitId);
    Log::info("ad: " + what + " requested (keywords: " + keywords(request) + ")");
    thread_.schedule(thread_.now() + b.latency, [this, format, unitId, b, fills, online, what,
                                                 done = std::move(done)] {
        // The causes are tested in a fixed order: offline, empty id, no fill. An offline request
        // with an empty id therefore reports code 2, not code 1.
        if (!online) {
            Log::info("ad: " + what + " failed to load: the network is unreachable");
            callGame("load", done, std::shared_ptr<FullScreenAd>(),
                     std::optional<AdError>(kNetworkError));
            return;
        }
        if (unitId.empty()) {
            Log::info("ad: " + what + " failed to load: the ad unit id is empty");
            callGame("load", done, std::shared_ptr<FullScreenAd>(),
                     std::optional<AdError>(AdError{kInvalidRequest, "Invalid ad unit id."}));
            return;
        }
        if (!fills) {
            // The callback still runs here, but with neither ad nor error, so a receiver must not
            // take a missing error for a loaded ad.
            if (b.silentFailure) {
                Log::info("ad: " + what + " failed to load (no ad, no error)");
                callGame("load", done, std::shared_ptr<FullScreenAd>(), std::optional<AdError>());
            } else {
                Log::info("ad: " + what + " failed to load: " + b.loadError.message);
                callGame("load", done, std::shared_ptr<FullScreenAd>(),
                         std::optional<AdError>(b.loadError));
            }
            return;
        }
        std::shared_ptr<FullScreenAd> ad;
        // An ad refers weakly to the core, so one that the game keeps does not keep the network
        // alive.
        auto self = weak_from_this();
        switch (format) {
        case AdFormat::AppOpen:
            // The ads' constructors are private and open to this class as a friend; make_shared
            // could not reach them.
            ad.reset(new AppOpenAd(self, unitId, b));
            break;
        case AdFormat::Interstitial:
            ad.reset(new InterstitialAd(self, unitId, b));
            break;
        case AdFormat::Rewarded:
            ad.reset(new RewardedAd(self, unitId, b));
            break;
        case AdFormat::RewardedInterstitial:
            ad.reset(new RewardedInterstitialAd(self, unitId, b));
            break;
        case AdFormat::Banner:
            return;
        }
        Log::info("ad: " + what + " loaded");
        callGame("load", done, ad, std::optional<AdError>());
    });
}

// Marks the ad as used, takes the screen, then schedules the events, the reward and the close. An
// ignored show raises no event; a failed one raises failedToShow.
void MainNetworkCore::show(const std::shared_ptr<FullScreenAd>& ad,
                           std::function<void(const Reward&)> onReward) {
    const UnitBehaviour& b = ad->behaviour_;
    const std::string what = describe(ad->format_, ad->unitId_);
    const double now = thread_.now();
    {
        std::lock_guard lock(ad->mutex_);
        if (ad->destroyed_ || ad->used_) {
            Log::info("ad: " + what +
                      " show ignored: " + (ad->destroyed_ ? "destroyed" : "already shown"));
            return;
        }
        // Set before anything can fail, so a failed show uses up the ad as well and a new one has
        // to be loaded.
        ad->used_ = true;
        ad->onReward_ = std::move(onReward);
    }
    auto failed = [&](const AdError& error) {
        Log::info("ad: " + what + " failed to show: " + error.message);
        // Queued instead of raised here, so the event comes on the network's thread and not inside
        // the caller's show.
        thread_.scheduleNow([ad, error] { ad->failedToShow.raise(error); });
    };
    if (b.showError) return failed(*b.showError);

    std::weak_ptr<MainNetworkCore> weak = weak_from_this();
    // The first control closes the ad, the second clicks it. Both hold the ad strongly, so it
    // lives while it is up even if the game lets go of it. They hold the core weakly, because the
    // core owns a reference to the screen that keeps them.
    AdScreen::Controls controls{[weak, ad] {
                                    if (auto c = weak.lock())
                                        c->thread_.scheduleNow(
                                            [c = c.get(), ad] { c->finishShow(ad); });
                                },
                                [weak, ad, what] {
                                    if (auto c = weak.lock())
                                        c->thread_.scheduleNow([ad, what] {
                                            // Tested when the task runs, not at the tap: a click
                                            // that reaches the thread after the close is dropped.
                                            if (!ad->onScreen()) return;
                                            Log::info("ad: " + what + " clicked");
                                            ad->clicked.raise();
                                        });
                                }};
    {
        std::lock_guard lock(ad->mutex_);
        ad->onScreen_ = true;
        ad->shownAt_ = now;
    }
    auto token = screen_->present({"main", std::string(adFormatName(ad->format_)), ad->unitId_},
                                  std::move(controls));
    {
        std::lock_guard lock(ad->mutex_);
        // No token means the screen refused the ad. onScreen_ then goes back to false, and
        // grantReward and finishShow will ignore it.
        ad->onScreen_ = token.has_value();
        ad->token_ = token.value_or(0);
    }
    if (!token) return failed(kAnotherAdUp);
    Log::info("ad: " + what + " shown");
    // One task for all three events keeps their order: opened, impression, then the paid event if
    // the unit has one.
    thread_.scheduleNow([ad, paid = b.paid] {
        ad->opened.raise();
        ad->impressionRecorded.raise();
        if (paid) ad->paid.raise(*paid);
    });
    // Both delays count from the same start. Shown at 100 with rewardAfter 5 and closeAfter 30,
    // the ad rewards at 105 and closes at 130. If the player closes it at 103, grantReward finds
    // it off screen and gives nothing.
    if (isRewarded(ad->format_) && b.rewardAfter)
        thread_.schedule(now + *b.rewardAfter, [this, ad] { grantReward(ad); });
    if (screen_->autoClose()) thread_.schedule(now + b.closeAfter, [this, ad] { finishShow(ad); });
}

void MainNetworkCore::grantReward(const std::shared_ptr<FullScreenAd>& ad) {
    std::function<void(const Reward&)> onReward;
    {
        std::lock_guard lock(ad->mutex_);
        // Gives the reward at most once per ad, and only while it is up.
        if (!ad->onScreen_ || ad->rewarded_) return;
        ad->rewarded_ = true;
        // Copied so that it can run after the lock is released; the callback may ask the ad for
        // its state, which needs the same mutex.
        onReward = ad->onReward_;
    }
    const Reward& r = ad->behaviour_.reward;
    Log::info("ad: " + describe(ad->format_, ad->unitId_) + " reward " + r.type + " " +
              amountText(r.amount));
    callGame("reward", onReward, r);
}

void MainNetworkCore::finishShow(const std::shared_ptr<FullScreenAd>& ad) {
    uint64_t token;
    bool rewardAtClose;
    {
        std::lock_guard lock(ad->mutex_);
        // The close control and the timer can both lead here. The first clears onScreen_, and the
        // later one stops at this test without a second close event.
        if (!ad->onScreen_) return;
        // With no rewardAfter set, a rewarded ad pays out on closing, however early that is.
        rewardAtClose = isRewarded(ad->format_) && !ad->behaviour_.rewardAfter;
        token = ad->token_;
    }
    // The reward is earned by watching to the end, so it comes before the close.
    if (rewardAtClose) grantReward(ad);
    {
        std::lock_guard lock(ad->mutex_);
        // Cleared only after the reward, since grantReward refuses an ad that is not on screen.
        ad->onScreen_ = false;
    }
    Log::info("ad: " + describe(ad->format_, ad->unitId_) + " closed");
    // Raised before the screen is given back, so the app's return to the foreground follows the
    // close event.
    ad->closed.raise();
    screen_->dismiss(token);
}

std::shared_ptr<BannerView> MainNetworkCore::createBanner(const std::string& unitId, AdSize size,
                                                          AdPosition position, int x, int y) {
    std::shared_ptr<BannerView> view(
        new BannerView(weak_from_this(), unitId, size, position, x, y));
    std::lock_guard lock(mutex_);
    // The list holds views weakly, as the game owns them. Dropping expired entries at each
    // creation keeps it from growing with every banner ever made.
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
    banners_.push_back(view);
    return view;
}

std::vector<std::shared_ptr<BannerView>> MainNetworkCore::banners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    banners(out);
    return out;
}

void MainNetworkCore::banners(std::vector<std::shared_ptr<BannerView>>& out) const {
    // Emptied before locking: this may release the last reference to a view, whose destruction
    // then happens outside the lock.
    out.clear();
    std::lock_guard lock(mutex_);
    for (auto& w : banners_)
        if (auto v = w.lock(); v && !v->destroyed()) out.push_back(std::move(v));
}

void MainNetworkCore::loadBanner(const std::shared_ptr<BannerView>& view,
                                 const AdRequest& request) {
    // Returns before the draw, so loading a destroyed view does not shift later fills.
    if (view->destroyed()) return;
    const UnitBehaviour b = config_.unit("main", "banner", view->unitId_);
    const bool fills = draw(b.fill);
    const bool online = reachable();
    const std::string what = "banner " + view->unitId_;
    Log::info("ad: " + what + " requested (keywords: " + keywords(request) + ", size " +
              std::to_string(view->size_.width) + "x" + std::to_string(view->size_.height) + ", " +
              std::string(adPositionName(view->position_)) + ")");
    // The task shares ownership of the view, so the result is still delivered if the game has
    // dropped its own reference meanwhile.
    thread_.schedule(thread_.now() + b.latency, [view, b, fills, online, what] {
        const bool ok = online && fills && !view->unitId_.empty();
        {
            std::lock_guard lock(view->mutex_);
            // Tested again because the view may have been destroyed during the latency. A failed
            // load leaves visible_ alone, so a banner already showing stays up when a reload
            // fails.
            if (view->destroyed_) return;
            if (ok) view->visible_ = true;
        }
        if (!ok) {
            // The same order of causes as for full-screen ads, but silentFailure plays no part: a
            // banner that does not fill always raises loadFailed.
            const AdError error = !online ? kNetworkError
                                  : view->unitId_.empty()
                                      ? AdError{kInvalidRequest, "Invalid ad unit id."}
                                      : b.loadError;
            Log::info("ad: " + what + " failed to load: " + error.message);
            view->loadFailed.raise(error);
            return;
        }
        Log::info("ad: " + what + " loaded");
        view->loaded.raise();
        // Every successful load counts as an impression, a reload of the same view included.
        view->impressionRecorded.raise();
        if (b.paid) view->paid.raise(*b.paid);
    });
}

void MainNetworkCore::clickBanner(const std::shared_ptr<BannerView>& view) {
    if (!view->visible()) return;
    const UnitBehaviour b = config_.unit("main", "banner", view->unitId_);
    const std::string what = "banner " + view->unitId_;
    Log::info("ad: " + what + " clicked");
    // Queued before the screen is asked, so the tap is reported even when the page cannot open,
    // and clicked comes ahead of opened.
    thread_.scheduleNow([view] { view->clicked.raise(); });
    std::weak_ptr<MainNetworkCore> weak = weak_from_this();
    auto token = screen_->present({"main", "banner", view->unitId_},
                                  {[weak, view] {
                                       if (auto c = weak.lock())
                                           c->thread_.scheduleNow(
                                               [c = c.get(), view] { c->closeBannerPage(view); });
                                   },
                                   nullptr});
    if (!token) return; // something else is up: the tap does not open the page
    {
        std::lock_guard lock(view->mutex_);
        view->pageUp_ = true;
        // Kept so that closeBannerPage can give back this very presentation.
        view->pageToken_ = *token;
    }
    Log::info("ad: " + what + " page shown");
    thread_.scheduleNow([view] { view->opened.raise(); });
    if (screen_->autoClose())
        thread_.schedule(thread_.now() + b.clickCloseAfter,
                         [this, view] { closeBannerPage(view); });
}

void MainNetworkCore::closeBannerPage(const std::shared_ptr<BannerView>& view) {
    uint64_t token;
    {
        std::lock_guard lock(view->mutex_);
        // Tested and cleared under one lock, so an opened page raises closed only once, whether
        // its control or its timer gets here first.
        if (!view->pageUp_) return;
        view->pageUp_ = false;
        token = view->pageToken_;
    }
    Log::info("ad: banner " + view->unitId_ + " page closed");
    view->closed.raise();
    screen_->dismiss(token);
}

void MainNetworkCore::openAdInspector(std::function<void(const std::optional<AdError>&)> onClosed) {
    const std::optional<AdError> error = config_.inspectorError();
    Log::info(error ? "ad: ad inspector failed to open: " + error->message
                    : std::string("ad: ad inspector opened"));
    // The callback runs right away in both cases, with an empty optional when the inspector
    // opened.
    thread_.scheduleNow(
        [error, done = std::move(onClosed)] { callGame("inspector", done, error); });
}

} // namespace fl
