/*
 * Runs the second ad network: onEnabled settles the app key and subscribes the handlers, and
 * onStart then initialises the SDK and asks for the first interstitial and rewarded video. A show
 * method first asks the SDK whether an ad is ready; if so it shows it and raises the main
 * controller's ShowingAd, otherwise it requests a load and, for a rewarded video, turns to the
 * main network. The close, end and failure events come back through on() and start the lowering of
 * that flag, while the reward event pays and loads the next video. The remaining subscriptions
 * only write a log line. Enabling has to come before LoadSDKNow, so that the key is settled and
 * the events of the first loads find their handlers.
 */
#include "ads/ISAds.h"

#include "ads/GoogleAdMobController.h"
#include "ads/RewardDispatch.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/core/Log.h"

namespace fl {
namespace {

// What an event carries, as its diagnostic line appends it.
std::string carried(const AdError& e) {
    return "code " + std::to_string(e.code) + ", description " + e.message;
}
std::string carried(const SecondAdInfo& i) {
    return i.describe();
}
std::string carried(const SecondAdPlacement& p) {
    return p.describe();
}
std::string carried(const SecondImpressionData& d) {
    return d.describe();
}
std::string carried(const std::string& instanceId) {
    return "instance " + instanceId;
}
// Numbers and pointers convert to bool, so an event argument of such a type without an overload of
// its own would land here and be logged as available or not.
std::string carried(const bool& available) {
    return available ? "available" : "not available";
}
std::string carried(const OfferwallCredit& c) {
    // A credit of 5 with a total of 20 and the flag set reads "credits 5, total 20, total flag".
    return "credits " + std::to_string(c.credits) + ", total " + std::to_string(c.totalCredits) +
           (c.totalCreditsFlag ? ", total flag" : "");
}

// The carried overloads have to stand above this template: for bool and std::string, name lookup
// sees only those declared before it. Arguments are appended in order, so instance 7 gives "ISAds
// RewardedVideoAdClosedDemandOnlyEvent | instance 7", and an event without arguments gives just
// the name.
template <class... A> std::string line(const char* name, const A&... args) {
    std::string out = std::string("ISAds ") + name;
    ((out += " | " + carried(args)), ...);
    return out;
}

// Resolved anew at each call, so no handler keeps a reference to the controller between events.
GoogleAdMobController& controller() {
    return GoogleAdMobController::Instance.get();
}

} // namespace

SecondAdNetwork& ISAds::sdk() const {
    return world().get<SecondAdNetwork>();
}

template <class... A>
void ISAds::on(AdEvent<A...>& event, const char* name, void (ISAds::*h)(const A&...)) {
    // The subscription outlives this adapter, so it holds a Ref instead of a plain pointer. Once
    // the adapter is gone tryGet gives null and the event is dropped.
    const Ref<ISAds> self(*this);
    event.subscribe([self, name, h](const A&... args) {
        if (ISAds* a = self.tryGet()) a->world().guard(a, name, [&] { (a->*h)(args...); });
    });
}

// Captures nothing of the adapter, so the logging goes on after the adapter is gone. Only the
// pointer to the name is kept: it has to outlive the subscription, as the string literals passed
// here do.
template <class... A> void ISAds::logOnly(AdEvent<A...>& event, const char* name) {
    event.subscribe([name](const A&... args) { Log::info(line(name, args...)); });
}

void ISAds::onEnabled() {
    // The assignment gives the key a value, so a later enabling skips this branch and logs the
    // error no second time.
    if (!appKey) {
        appKey = fallbackAppKey;
        Log::error("Please Add Appkey of IronSource. Now Test Ads Will Work for IronSource.");
    }
    // Subscriptions are never removed, so a second enabling must not add them again.
    if (subscribed_) return;
    subscribeHandlers();
    subscribed_ = true;
}

void ISAds::onStart() {
    LoadSDKNow();
}

void ISAds::LoadSDKNow() {
    SecondAdNetwork& net = sdk();
    Log::info("ISAds: validating the integration");
    net.validateIntegration();
    Log::info("ISAds: plugin version " + net.pluginVersion());
    Log::info("ISAds: initialising with the app key");
    // onEnabled leaves the key with a value; value_or covers a LoadSDKNow called before that.
    net.init(appKey.value_or(""));
    // Both loads are asked for right after init returns; nothing here waits for
    // initializationCompleted, which is only logged.
    LoadIronSourceInterstitial();
    net.loadRewardedVideo();
}

void ISAds::onAppPause(bool paused) {
    Log::info(std::string("ISAds: app ") + (paused ? "paused" : "resumed"));
    sdk().setAppPaused(paused);
}

void ISAds::LoadIronSourceInterstitial() {
    Log::info("Loading Iron Source Intersitial Ad");
    sdk().loadInterstitial();
}

// With no ad ready the call shows nothing and only starts a load, so the ad can come up at a later
// call.
void ISAds::ShowIronSourceInterstitial() {
    SecondAdNetwork& net = sdk();
    if (net.isInterstitialReady()) {
        net.showInterstitial();
        // Keeps the app-open ad away while the interstitial is up; InterstitialAdClosedEvent
        // starts the lowering.
        controller().holdShowingAd();
        return;
    }
    Log::info("ISAds: no interstitial ready");
    LoadIronSourceInterstitial();
}

void ISAds::ShowRewardedVideo() {
    SecondAdNetwork& net = sdk();
    Log::info("ISAds: rewarded video asked for");
    const bool available = net.isRewardedVideoAvailable();
    controller().ShowingAd = true; // before the show: without a controller nothing is shown
    if (available) {
        net.showRewardedVideo();
        // Raising the plain flag is not enough: the delayed call of an ad that closed just before
        // could still lower it. The hold keeps it up until after this video's own close.
        controller().holdShowingAd();
        return;
    }
    // ShowingAd is already up for the main network's ad. The load that follows is for a later
    // call, when this network may have a video again.
    controller().ShowRewardedAd();
    net.loadRewardedVideo();
    Log::info("ISAds: no rewarded video available; the main network's rewarded ad was asked");
}

// Makes the same choice as ShowRewardedVideo, but raises ShowingAd separately on each path: after
// the show through holdShowingAd, or by hand before the main network is asked.
void ISAds::ShowIronSourceRewardedVideo() {
    SecondAdNetwork& net = sdk();
    if (net.isRewardedVideoAvailable()) {
        net.showRewardedVideo();
        controller().holdShowingAd();
        return;
    }
    Log::info("ISAds: no rewarded video available; the main network's rewarded ad was asked");
    controller().ShowingAd = true;
    controller().ShowRewardedAd();
    net.loadRewardedVideo();
}

void ISAds::ShowIronSourceBanner() {
    sdk().loadBanner(SecondBannerSize::Banner, SecondBannerPosition::Bottom);
}

// The banner is destroyed, not kept out of sight, so showing it again takes a new load.
void ISAds::HideIronSourceBanner() {
    sdk().destroyBanner();
}

// The reward hangs on this event and not on the close, so a video that closes without it pays
// nothing. The next video is requested here as well; the close handler requests none.
void ISAds::RewardedVideoAdRewardedEvent(const SecondAdPlacement& placement) {
    Log::info(line("RewardedVideoAdRewardedEvent", placement));
    giveRewardIfDispatcher(world());
    sdk().loadRewardedVideo();
}

void ISAds::RewardedVideoAdShowFailedEvent(const AdError& error) {
    Log::info(line("RewardedVideoAdShowFailedEvent", error));
    // The flag falls before the replacement is asked for, so the drop cannot take away a flag
    // raised for the main network's ad.
    controller().dropShowingAd();
    controller().ShowRewardedAd();
}

void ISAds::RewardedVideoAdClosedEvent() {
    Log::info(line("RewardedVideoAdClosedEvent"));
    controller().ShowingAdStatus();
}

// One video can raise both the ended and the closed event, and each asks for the delayed lowering.
// A lowering that comes due while an ad is still on screen leaves the flag up, so the close has
// the last word.
void ISAds::RewardedVideoAdEndedEvent() {
    Log::info(line("RewardedVideoAdEndedEvent"));
    controller().ShowingAdStatus();
}

void ISAds::RewardedVideoAdClosedDemandOnlyEvent(const std::string& instanceId) {
    Log::info(line("RewardedVideoAdClosedDemandOnlyEvent", instanceId));
    controller().ShowingAdStatus();
}

void ISAds::InterstitialAdClosedEvent() {
    Log::info(line("InterstitialAdClosedEvent"));
    GoogleAdMobController& c = controller();
    // The interstitial has been shown, so the one-time fallback is disarmed at once, while
    // ShowingAd falls only after its delay. The load afterwards prepares the next show.
    c.CallAd = false;
    c.ShowingAdStatus();
    LoadIronSourceInterstitial();
}

// An event gets an effect only through on(); logOnly leaves the state alone. The name beside each
// event is free text for the log and is not tied to the member's name, so a search of the log has
// to use the spelling given here.
void ISAds::subscribeHandlers() {
    SecondAdEvents& e = sdk().events;
    logOnly(e.initializationCompleted, "SdkInitializationCompletedEvent");

    auto& rv = e.rewardedVideo;
    logOnly(rv.availabilityChanged, "RewardedVideoAvailabilityChangedEvent");
    logOnly(rv.opened, "RewardedVideoAdOpenedEvent");
    logOnly(rv.started, "RewardedVideoAdStartedEvent");
    on(rv.ended, "RewardedVideoAdEndedEvent", &ISAds::RewardedVideoAdEndedEvent);
    on(rv.rewarded, "RewardedVideoAdRewardedEvent", &ISAds::RewardedVideoAdRewardedEvent);
    on(rv.closed, "RewardedVideoAdClosedEvent", &ISAds::RewardedVideoAdClosedEvent);
    on(rv.showFailed, "RewardedVideoAdShowFailedEvent", &ISAds::RewardedVideoAdShowFailedEvent);
    logOnly(rv.clicked, "RewardedVideoAdClickedEvent");
    logOnly(rv.loadedDemandOnly, "RewardedVideoAdLoadedDemandOnlyEvent");
    logOnly(rv.loadFailedDemandOnly, "RewardedVideoAdLoadFailedDemandOnlyEvent");
    logOnly(rv.openedDemandOnly, "RewardedVideoAdOpenedDemandOnlyEvent");
    on(rv.closedDemandOnly, "RewardedVideoAdClosedDemandOnlyEvent",
       &ISAds::RewardedVideoAdClosedDemandOnlyEvent);
    logOnly(rv.rewardedDemandOnly, "RewardedVideoAdRewardedDemandOnlyEvent");
    logOnly(rv.showFailedDemandOnly, "RewardedVideoAdShowFailedDemandOnlyEvent");
    logOnly(rv.clickedDemandOnly, "RewardedVideoAdClickedDemandOnlyEvent");
    logOnly(rv.adOpened, "ReardedVideoOnAdOpenedEvent");
    logOnly(rv.adClosed, "ReardedVideoOnAdClosedEvent");
    logOnly(rv.adAvailable, "ReardedVideoOnAdAvailable");
    logOnly(rv.adUnavailable, "ReardedVideoOnAdUnavailable");
    logOnly(rv.adShowFailed, "ReardedVideoOnAdShowFailedEvent");
    // Only rv.rewarded pays. This event and the demand-only one are just logged, so a video that
    // raised several of them would still be paid once.
    logOnly(rv.adRewarded, "ReardedVideoOnAdRewardedEvent");
    logOnly(rv.adClicked, "ReardedVideoOnAdClickedEvent");

    auto& in = e.interstitial;
    logOnly(in.ready, "InterstitialAdReadyEvent");
    logOnly(in.loadFailed, "InterstitialAdLoadFailedEvent");
    logOnly(in.opened, "InterstitialAdOpenedEvent");
    // The one interstitial event that changes state: it clears CallAd, starts the lowering of
    // ShowingAd and loads the next ad.
    on(in.closed, "InterstitialAdClosedEvent", &ISAds::InterstitialAdClosedEvent);
    logOnly(in.showSucceeded, "InterstitialAdShowSucceededEvent");
    logOnly(in.showFailed, "InterstitialAdShowFailedEvent");
    logOnly(in.clicked, "InterstitialAdClickedEvent");
    logOnly(in.readyDemandOnly, "InterstitialAdReadyDemandOnlyEvent");
    logOnly(in.loadFailedDemandOnly, "InterstitialAdLoadFailedDemandOnlyEvent");
    logOnly(in.showFailedDemandOnly, "InterstitialAdShowFailedDemandOnlyEvent");
    logOnly(in.clickedDemandOnly, "InterstitialAdClickedDemandOnlyEvent");
    logOnly(in.openedDemandOnly, "InterstitialAdOpenedDemandOnlyEvent");
    logOnly(in.closedDemandOnly, "InterstitialAdClosedDemandOnlyEvent");
    logOnly(in.adReady, "InterstitialOnAdReadyEvent");
    logOnly(in.adLoadFailed, "InterstitialOnAdLoadFailed");
    logOnly(in.adOpened, "InterstitialOnAdOpenedEvent");
    logOnly(in.adClicked, "InterstitialOnAdClickedEvent");
    logOnly(in.adShowSucceeded, "InterstitialOnAdShowSucceededEvent");
    logOnly(in.adShowFailed, "InterstitialOnAdShowFailedEvent");
    logOnly(in.adClosed, "InterstitialOnAdClosedEvent");

    auto& b = e.banner;
    logOnly(b.loaded, "BannerAdLoadedEvent");
    logOnly(b.loadFailed, "BannerAdLoadFailedEvent");
    logOnly(b.clicked, "BannerAdClickedEvent");
    logOnly(b.screenPresented, "BannerAdScreenPresentedEvent");
    logOnly(b.screenDismissed, "BannerAdScreenDismissedEvent");
    logOnly(b.leftApplication, "BannerAdLeftApplicationEvent");
    logOnly(b.adLoaded, "BannerOnAdLoadedEvent");
    logOnly(b.adLoadFailed, "BannerOnAdLoadFailedEvent");
    logOnly(b.adClicked, "BannerOnAdClickedEvent");
    logOnly(b.adScreenPresented, "BannerOnAdScreenPresentedEvent");
    logOnly(b.adScreenDismissed, "BannerOnAdScreenDismissedEvent");
    logOnly(b.adLeftApplication, "BannerOnAdLeftApplicationEvent");

    auto& o = e.offerwall;
    logOnly(o.opened, "OfferwallOpenedEvent");
    logOnly(o.closed, "OfferwallClosedEvent");
    logOnly(o.showFailed, "OfferwallShowFailedEvent");
    logOnly(o.adCredited, "OfferwallAdCreditedEvent");
    logOnly(o.getCreditsFailed, "GetOfferwallCreditsFailedEvent");
    logOnly(o.available, "OfferwallAvailableEvent");

    logOnly(e.impressionSuccess, "ImpressionSuccessEvent");
    logOnly(e.impressionDataReady, "ImpressionDataReadyEvent");
}

void ISAds::describe(Schema<ISAds>& s) {
    // appKey is declared by registerAdsTypes: unset and empty differ.
    s.field("fallbackAppKey", &ISAds::fallbackAppKey);
    // The names are plain strings, so renaming a method leaves its registered name, and whatever
    // refers to it, as it was.
    s.op("LoadSDKNow", &ISAds::LoadSDKNow)
        .op("LoadIronSourceInterstitial", &ISAds::LoadIronSourceInterstitial)
        .op("ShowIronSourceInterstitial", &ISAds::ShowIronSourceInterstitial)
        .op("ShowRewardedVideo", &ISAds::ShowRewardedVideo)
        .op("ShowIronSourceRewardedVideo", &ISAds::ShowIronSourceRewardedVideo)
        .op("ShowIronSourceBanner", &ISAds::ShowIronSourceBanner)
        .op("HideIronSourceBanner", &ISAds::HideIronSourceBanner);
}

} // namespace fl
