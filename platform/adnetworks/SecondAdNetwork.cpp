/*
 * Simulates an ad network by turning each request into timed work on one queue. Loads, shows and
 * the screen's controls push closures through at(), and advanceTo() runs them in due order and
 * raises the events. pollInput() moves the clock first so that requests count from the current
 * frame, then update() drains what is due. A filled load sets a held flag, a show spends it, and
 * present() fills showing_ until finish() clears it. Delayed work carries a token or load number,
 * so it can tell whether its ad or banner is still the current one.
 */
#include "platform/adnetworks/SecondAdNetwork.h"

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"

#include <exception>

namespace fl {
namespace {
// Codes 508, 509 and 520 each cover two of these cases, so a handler has to read the message to
// tell them apart.
const AdError kNoInterstitial{509, "Show Fail - No interstitial to show."};
const AdError kNoVideo{509, "Show Fail - No rewarded video to show."};
const AdError kAnotherAdUp{520, "Show Fail - Another full-screen ad is showing."};
const AdError kNotInitialised{508, "Load Fail - init was not called."};
const AdError kInitFailed{508, "Load Fail - init failed: the app key is empty."};
const AdError kNoInternet{520, "No internet connection"};

std::string line(const char* format, const std::string& what) {
    return std::string("ad: second-network ") + format + " " + what;
}
} // namespace

// The same seed gives the same run of fill draws, which keeps a run repeatable.
SecondAdNetwork::SecondAdNetwork(std::shared_ptr<AdScreen> screen, AdNetworkConfig config,
                                 uint64_t seed)
    : screen_(std::move(screen)), config_(std::move(config)), rng_(seed ^ 0x9e3779b97f4a7c15ull) {}

// The screen is shared and may outlive this object, so an ad still up is taken down here. life_
// then dies with the members, and any control the screen still holds finds it expired.
SecondAdNetwork::~SecondAdNetwork() {
    if (showing_) screen_->dismiss(showing_->token);
}

// The format is passed twice because it is also the unit's name. It has to be the configured
// spelling, "rewarded-video", not the "rewarded_video" that events carry.
UnitBehaviour SecondAdNetwork::unit(const char* format) const {
    return config_.unit("second", format, format);
}

// Converts micros to whole currency units: a paid value of 2500 gives 0.0025. A unit without a
// paid setting reports 0.
SecondAdInfo SecondAdNetwork::info(const char* adUnit, const UnitBehaviour& b) const {
    return SecondAdInfo{adUnit, "sandbox", "0",
                        b.paid ? static_cast<double>(b.paid->valueMicros) / 1e6 : 0.0};
}

// Keeps the top 53 bits, which a double holds exactly. As u stays below 1, a fill of 1 succeeds on
// every ordinary draw and a fill of 0 on none.
bool SecondAdNetwork::draw(double fill) {
    const double u = static_cast<double>(rng_() >> 11) * 0x1.0p-53; // [0, 1)
    // The draw is made either way, so a forced failure leaves later fills as they were.
    if (failNext_) {
        // Spent by the next draw of any format, even if that load then fails for lack of init or
        // internet, since loads draw before they check.
        failNext_ = false;
        return false;
    }
    return u < fill;
}

void SecondAdNetwork::validateIntegration() {
    MainThread::check("SecondAdNetwork.validateIntegration");
    Log::info("ad: second network integration check: sandbox adapter " + pluginVersion() +
              ", no problems found");
}

std::string SecondAdNetwork::pluginVersion() const {
    return config_.pluginVersion();
}

void SecondAdNetwork::init(const std::string& appKey) {
    MainThread::check("SecondAdNetwork.init");
    appKey_ = appKey;
    // A repeated call while pending or ready changes only the stored key and raises no second
    // completion. After a failure, a call with a non-empty key starts afresh.
    if (init_ == Init::Pending || init_ == Init::Ready) return;
    if (appKey.empty()) {
        init_ = Init::Failed;
        Log::info("ad: second network init failed: the app key is empty");
        return;
    }
    init_ = Init::Pending;
    readyAt_ = now_ + config_.initLatency("second");
    Log::info("ad: second network initialising with app key " + appKey);
    // Queued ahead of any load that waits for readyAt_. Equal due times run in push order, so even
    // a load with no latency reports after initializationCompleted.
    at(readyAt_, [this] {
        init_ = Init::Ready;
        Log::info("ad: second network initialised");
        events.initializationCompleted.raise();
    });
}

std::optional<AdError> SecondAdNetwork::loadStart(double& start) const {
    // Reachability is tested first, so an offline device reports no internet even when init was
    // never called. `start` is written only when the load may go ahead.
    if (reachable_ && !reachable_()) return kNoInternet;
    switch (init_) {
    case Init::NotCalled:
        return kNotInitialised;
    case Init::Failed:
        return kInitFailed;
    case Init::Pending:
        // With init at 2.0 and a latency of 0.5, a load asked for at 2.1 starts at 2.5. If the
        // clock has already passed readyAt_ but the queued completion has not run yet, the load
        // starts now.
        start = readyAt_ > now_ ? readyAt_ : now_;
        return std::nullopt;
    case Init::Ready:
        start = now_;
        return std::nullopt;
    }
    return std::nullopt;
}

void SecondAdNetwork::loadInterstitial() {
    MainThread::check("SecondAdNetwork.loadInterstitial");
    const UnitBehaviour b = unit("interstitial");
    // Drawn before the checks, so each request uses exactly one random number whether or not it
    // can start.
    const bool fills = draw(b.fill);
    Log::info(line("interstitial", "requested"));
    double start = now_;
    if (auto error = loadStart(start)) {
        Log::info(line("interstitial", "failed to load: " + error->message));
        // Even an immediate failure goes through the queue, so handlers hear it from advanceTo()
        // and not inside the caller's own call.
        at(now_, [this, e = *error] {
            events.interstitial.loadFailed.raise(e);
            events.interstitial.adLoadFailed.raise(e);
        });
        return;
    }
    // The outcome and the unit's settings are fixed at the request; only the report waits. A
    // no-fill leaves interstitialReady_ alone, so an ad held from an earlier load can still be
    // shown.
    at(start + b.latency, [this, b, fills] {
        if (!fills) {
            Log::info(line("interstitial", "failed to load: " + b.loadError.message));
            events.interstitial.loadFailed.raise(b.loadError);
            events.interstitial.adLoadFailed.raise(b.loadError);
            return;
        }
        // Set before the events, so a ready handler can show the ad at once.
        interstitialReady_ = true;
        Log::info(line("interstitial", "loaded"));
        events.interstitial.ready.raise();
        events.interstitial.adReady.raise(info("interstitial", b));
    });
}

void SecondAdNetwork::loadRewardedVideo() {
    MainThread::check("SecondAdNetwork.loadRewardedVideo");
    const UnitBehaviour b = unit("rewarded-video");
    const bool fills = draw(b.fill);
    Log::info(line("rewarded-video", "requested"));
    double start = now_;
    const std::optional<AdError> error = loadStart(start);
    // An error is due now, a fill or no-fill only after the latency. This format has no
    // load-failed event, so listeners learn of a failure through the availability events.
    at(error ? now_ : start + b.latency, [this, b, fills, error] {
        if (fills && !error) {
            rewardedAvailable_ = true;
            Log::info(line("rewarded-video", "loaded"));
            events.rewardedVideo.availabilityChanged.raise(true);
            events.rewardedVideo.adAvailable.raise(info("rewarded_video", b));
            return;
        }
        Log::info(
            line("rewarded-video", "failed to load: " + (error ? *error : b.loadError).message));
        if (rewardedAvailable_) return; // the video already held stays
        events.rewardedVideo.availabilityChanged.raise(false);
        events.rewardedVideo.adUnavailable.raise();
    });
}

bool SecondAdNetwork::present(Kind kind, const char* format, const UnitBehaviour& b,
                              const SecondAdInfo& adInfo, std::function<void()> opening) {
    // The screen keeps these controls and may outlive this object. Each one tests `life` before it
    // touches a member through `this`.
    std::weak_ptr<int> life = life_;
    auto token = screen_->present({"second", format, ""},
                                  {[this, life] {
                                       if (life.expired() || !showing_) return;
                                       // The press is queued with the token of the ad then
                                       // showing. If that ad has gone by the time the work runs,
                                       // finish() ignores it.
                                       at(now_, [this, t = showing_->token] { finish(t); });
                                   },
                                   [this, life] {
                                       if (life.expired() || !showing_) return;
                                       at(now_, [this, t = showing_->token] { click(t); });
                                   }});
    if (!token) return false;
    showing_ = Showing{kind, *token, now_, false, b, adInfo};
    Log::info(line(format, "shown"));
    // Pushed first at the current time, so the opened events precede the impression below, and
    // also a reward or close with zero delay.
    at(now_, std::move(opening));
    if (b.paid) {
        SecondImpressionData d{adInfo.adUnit, adInfo.adNetwork, adInfo.instanceId,
                               kind == Kind::RewardedVideo ? b.placement : "DefaultInterstitial",
                               adInfo.revenue};
        at(now_, [this, d] {
            events.impressionSuccess.raise(d);
            events.impressionDataReady.raise(d);
        });
    }
    if (kind == Kind::RewardedVideo && b.rewardAfter)
        at(now_ + *b.rewardAfter, [this, t = *token] {
            // The token test stops a timer left over from an ad closed early from rewarding the
            // next one.
            if (showing_ && showing_->token == t) reward(*showing_);
        });
    // Without auto-close, only the screen's close control leads to finish().
    if (screen_->autoClose()) at(now_ + b.closeAfter, [this, t = *token] { finish(t); });
    return true;
}

void SecondAdNetwork::showFailed(Kind kind, const AdError& error) {
    const bool inter = kind == Kind::Interstitial;
    Log::info(line(inter ? "interstitial" : "rewarded-video", "failed to show: " + error.message));
    // The info comes from a default behaviour rather than the unit's own settings, as a failed
    // show makes no impression to price.
    at(now_, [this, inter, error, adInfo = info(inter ? "interstitial" : "rewarded_video", {})] {
        if (inter) {
            events.interstitial.showFailed.raise(error);
            events.interstitial.adShowFailed.raise(error, adInfo);
        } else {
            events.rewardedVideo.showFailed.raise(error);
            events.rewardedVideo.adShowFailed.raise(error, adInfo);
        }
    });
}

void SecondAdNetwork::showInterstitial() {
    MainThread::check("SecondAdNetwork.showInterstitial");
    if (!interstitialReady_) return showFailed(Kind::Interstitial, kNoInterstitial);
    interstitialReady_ = false; // one show per load, whatever comes of it
    const UnitBehaviour b = unit("interstitial");
    if (b.showError) return showFailed(Kind::Interstitial, *b.showError);
    const SecondAdInfo adInfo = info("interstitial", b);
    const bool up = present(Kind::Interstitial, "interstitial", b, adInfo, [this, adInfo] {
        events.interstitial.opened.raise();
        events.interstitial.adOpened.raise(adInfo);
        events.interstitial.showSucceeded.raise();
        events.interstitial.adShowSucceeded.raise(adInfo);
    });
    if (!up) showFailed(Kind::Interstitial, kAnotherAdUp);
}

void SecondAdNetwork::showRewardedVideo() {
    MainThread::check("SecondAdNetwork.showRewardedVideo");
    if (!rewardedAvailable_) return showFailed(Kind::RewardedVideo, kNoVideo);
    rewardedAvailable_ = false;
    // Queued before the show is attempted, so at the same due time listeners hear that the video
    // is gone before they hear opened or showFailed.
    at(now_, [this] {
        events.rewardedVideo.availabilityChanged.raise(false);
        events.rewardedVideo.adUnavailable.raise();
    });
    const UnitBehaviour b = unit("rewarded-video");
    if (b.showError) return showFailed(Kind::RewardedVideo, *b.showError);
    const SecondAdInfo adInfo = info("rewarded_video", b);
    const bool up = present(Kind::RewardedVideo, "rewarded-video", b, adInfo, [this, adInfo] {
        events.rewardedVideo.opened.raise();
        events.rewardedVideo.adOpened.raise(adInfo);
        events.rewardedVideo.started.raise();
    });
    if (!up) showFailed(Kind::RewardedVideo, kAnotherAdUp);
}

void SecondAdNetwork::reward(Showing& s) {
    if (s.kind != Kind::RewardedVideo || s.rewarded) return;
    // Marked before the events, so a handler that leads back here cannot earn the reward twice.
    s.rewarded = true;
    const SecondAdPlacement placement{s.behaviour.placement, s.behaviour.reward.type,
                                      static_cast<int>(s.behaviour.reward.amount)};
    const SecondAdInfo adInfo = s.info;
    Log::info(line("rewarded-video", "reward " + placement.rewardName + " " +
                                         std::to_string(placement.rewardAmount)));
    // Handlers may show or close ads, so nothing of `s` is used after this point.
    events.rewardedVideo.ended.raise();
    events.rewardedVideo.rewarded.raise(placement);
    events.rewardedVideo.adRewarded.raise(placement, adInfo);
}

void SecondAdNetwork::finish(uint64_t token) {
    // The close control and the auto-close timer can both be queued for one ad. The first to run
    // clears showing_, and the second stops here.
    if (!showing_ || showing_->token != token) return;
    // Without rewardAfter the reward is earned at the close. With it, the timer alone pays: if
    // rewardAfter is 10, a close after 5 seconds earns nothing.
    if (showing_->kind == Kind::RewardedVideo && !showing_->behaviour.rewardAfter)
        reward(*showing_);
    // The reward handlers may have ended this ad or put up another, so the check is repeated
    // before showing_ is read again.
    if (!showing_ || showing_->token != token) return;
    // Copied and cleared before the closed events, so the handlers see no ad of this network
    // showing and `s` stays valid whatever they do.
    const Showing s = *showing_;
    showing_.reset();
    if (s.kind == Kind::Interstitial) {
        Log::info(line("interstitial", "closed"));
        events.interstitial.closed.raise();
        events.interstitial.adClosed.raise(s.info);
    } else {
        Log::info(line("rewarded-video", "closed"));
        events.rewardedVideo.closed.raise();
        events.rewardedVideo.adClosed.raise(s.info);
    }
    screen_->dismiss(s.token);
}

void SecondAdNetwork::click(uint64_t token) {
    if (!showing_ || showing_->token != token) return;
    // A copy, because a handler may close the ad between the two events. The click itself leaves
    // the ad up, so each press raises its own pair.
    const Showing s = *showing_;
    if (s.kind == Kind::Interstitial) {
        Log::info(line("interstitial", "clicked"));
        events.interstitial.clicked.raise();
        events.interstitial.adClicked.raise(s.info);
    } else {
        Log::info(line("rewarded-video", "clicked"));
        const SecondAdPlacement placement{s.behaviour.placement, s.behaviour.reward.type,
                                          static_cast<int>(s.behaviour.reward.amount)};
        events.rewardedVideo.clicked.raise(placement);
        events.rewardedVideo.adClicked.raise(placement, s.info);
    }
}

void SecondAdNetwork::loadBanner(SecondBannerSize size, SecondBannerPosition position) {
    MainThread::check("SecondAdNetwork.loadBanner");
    const UnitBehaviour b = unit("banner");
    const bool fills = draw(b.fill);
    // Numbers the request. If load 2 is asked for while load 1 is pending, load 1 later finds 1 !=
    // 2 and ends without raising an event.
    const uint64_t load = ++bannerLoad_;
    Log::info(line("banner", std::string("requested at the ") +
                                 (position == SecondBannerPosition::Top ? "top" : "bottom")));
    double start = now_;
    const std::optional<AdError> error = loadStart(start);
    at(error ? now_ : start + b.latency, [this, b, fills, error, load, size, position] {
        if (load != bannerLoad_) return; // destroyed or replaced meanwhile
        if (fills && !error) {
            // Only a fill changes these fields, so a failed reload leaves the banner on screen
            // with its size and place.
            bannerVisible_ = true;
            bannerSize_ = size;
            bannerPosition_ = position;
            Log::info(line("banner", "loaded"));
            events.banner.loaded.raise();
            events.banner.adLoaded.raise(info("banner", b));
            return;
        }
        const AdError e = error ? *error : b.loadError;
        Log::info(line("banner", "failed to load: " + e.message));
        events.banner.loadFailed.raise(e);
        events.banner.adLoadFailed.raise(e);
    });
}

void SecondAdNetwork::destroyBanner() {
    MainThread::check("SecondAdNetwork.destroyBanner");
    // Raised before the visibility test, so a banner still loading is cancelled too.
    ++bannerLoad_;
    if (!bannerVisible_) return;
    bannerVisible_ = false;
    Log::info(line("banner", "destroyed"));
}

void SecondAdNetwork::setAppPaused(bool paused) {
    MainThread::check("SecondAdNetwork.setAppPaused");
    // Only recorded: the queue does not consult it, and events keep falling due while paused.
    paused_ = paused;
    Log::info(std::string("ad: second network told the app is ") + (paused ? "paused" : "resumed"));
}

void SecondAdNetwork::advanceTo(double t) {
    MainThread::check("advancing the second ad network");
    if (t < now_) t = now_;
    // Items are popped one at a time, so work pushed by a handler joins this round if it is due by
    // t.
    while (auto item = queue_.popDue(t)) {
        // Work counts from its own due time, not the frame's. In a round up to 2.0, a handler run
        // at 1.2 that asks for a load with latency 0.5 gets it at 1.7, in the same round.
        now_ = item->due;
        // A standard exception from one item is logged, and the items behind it still run.
        try {
            item->work();
        } catch (const std::exception& e) {
            Log::error(std::string("second ad network event: ") + e.what());
        }
    }
    now_ = t;
    screen_->deliverFocusChanges();
}

void SecondAdNetwork::pollInput(World& world) {
    // Only ever moves the clock forward and raises nothing; due work waits for update().
    if (world.time().unscaledTime > now_) now_ = world.time().unscaledTime;
}

void SecondAdNetwork::update(World& world) {
    advanceTo(world.time().unscaledTime);
}

} // namespace fl
