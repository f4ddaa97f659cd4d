/*
 * Loads one format's full-screen ads from three ad units and reacts to what happens to them.
 * request starts a load, and its result comes back on the main loop in loaded, which either stores
 * the ad in the controller's field and has watch subscribe to its events, or goes on to the next
 * slot. From then on the ad's own events drive the chain, through closed and failedToShow. The
 * slot number travels as an argument and the chain stores no current slot. CallAd and the showing
 * flag live in the controller and are shared with its other chains.
 */
#include "ads/AdSlotChain.h"

#include "ads/GoogleAdMobController.h"
#include "ads/ISAds.h"
#include "ads/OnMain.h"
#include "ads/RemoteValues.h"
#include "ads/RewardDispatch.h"
#include "platform/adnetworks/InterstitialAd.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/RewardedAd.h"
#include "platform/adnetworks/RewardedInterstitialAd.h"
#include "platform/analyticssvc/AnalyticsService.h"

namespace fl {
namespace {
using C = GoogleAdMobController;

struct FamilyText {
    const char* name;    // P in the status lines
    const char* request; // the request line's start, before N
    AnalyticsAdType adType;
    // Pointers to the controller's id fields, so a lookup reads the field's present value. Slot n
    // is at index n - 1.
    std::string C::*ids[3];
};

// The rows stand in the order of the AdFamily enumerators, because the enumerator's number is the
// index. A new or moved family needs its row at the same place.
const FamilyText& text(AdFamily f) {
    static const FamilyText texts[] = {
        {"Admob Interstitial",
         "Requesting Admob Interstitial ad",
         AnalyticsAdType::Interstitial,
         {&C::Admob_Interstitial_Id, &C::Admob_Interstitial_Id2, &C::Admob_Interstitial_Id3}},
        {"Admob Image Interstitial",
         "Requesting Admob Image Interstitial ad",
         AnalyticsAdType::Interstitial,
         {&C::Admob_Image_InterstitialId, &C::Admob_Image_InterstitialId2,
          &C::Admob_Image_InterstitialId3}},
        {"Admob Rewarded",
         "Requesting Admob Rewarded ad",
         AnalyticsAdType::RewardedVideo,
         {&C::Admob_Rewarded_Id, &C::Admob_Rewarded_Id2, &C::Admob_Rewarded_Id3}},
        {"Admob Rewarded interstitial",
         "Requesting Admob Rewarded Interstitial ad",
         AnalyticsAdType::Interstitial,
         {&C::Admob_RewardedInterstitial_Id, &C::Admob_RewardedInterstitial_Id2,
          &C::Admob_RewardedInterstitial_Id3}},
    };
    return texts[static_cast<int>(f)];
}

// Brings the network's differently typed load callbacks to one signature, so that the rest of the
// chain handles a FullScreenAd whatever the format. The concrete type is restored in loaded.
void loadFamily(MainAdNetwork& net, AdFamily f, const std::string& unitId, const AdRequest& request,
                std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)> done) {
    switch (f) {
    case AdFamily::Interstitial:
    case AdFamily::ImageInterstitial:
        return net.loadInterstitialAd(
            unitId, request,
            [done](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) { done(ad, e); });
    case AdFamily::Rewarded:
        return net.loadRewardedAd(
            unitId, request,
            [done](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) { done(ad, e); });
    case AdFamily::RewardedInterstitial:
        return net.loadRewardedInterstitialAd(unitId, request,
                                              [done](std::shared_ptr<RewardedInterstitialAd> ad,
                                                     std::optional<AdError> e) { done(ad, e); });
    }
}
} // namespace

AdSlotChain::AdSlotChain(GoogleAdMobController& owner, AdFamily family)
    : owner_(owner), family_(family) {}

// False for RewardedInterstitial, although its adType in the table is Interstitial. This test
// decides who takes part in the CallAd hand-over and whose old ad is destroyed before a load.
bool AdSlotChain::interstitial() const {
    return family_ == AdFamily::Interstitial || family_ == AdFamily::ImageInterstitial;
}

// There is no range check: n must be 1, 2 or 3.
const std::string& AdSlotChain::id(int n) const {
    return owner_.*text(family_).ids[n - 1];
}

std::string AdSlotChain::name(int n) const {
    return std::string(text(family_).name) + " ad" + std::to_string(n);
}

std::shared_ptr<FullScreenAd> AdSlotChain::held() const {
    switch (family_) {
    case AdFamily::Interstitial:
        return owner_.interstitialAd;
    case AdFamily::ImageInterstitial:
        return owner_.image_interstitial_Ad;
    case AdFamily::Rewarded:
        return owner_.rewardedAd;
    case AdFamily::RewardedInterstitial:
        return owner_.rewardedInterstitialAd;
    }
    return nullptr;
}

// Starts a load for slot n and returns; the outcome arrives later in loaded. For the rewarded
// format and n = 2 the status line reads "Requesting Admob Rewarded ad2."
void AdSlotChain::request(int n) {
    C::PrintStatus(std::string(text(family_).request) + std::to_string(n) + ".");
    // The rewarded formats leave their held ad alone until a new one replaces it.
    if (interstitial())
        if (auto ad = held(); ad && !ad->destroyed()) ad->destroy();
    // The network's callback may come late and off the main loop, so it carries a reference to the
    // controller and passes the work to onMain. The chain itself is reached through this, which is
    // valid only as long as the controller that owns it.
    const Ref<C> self(owner_);
    loadFamily(owner_.network(), family_, id(n), owner_.CreateAdRequest(),
               [self, this, n](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
                   onMain(self, "slot load result",
                          [this, n, ad, error](C&) { loaded(n, ad, error); });
               });
}

// Runs on the main loop. Of the three outcomes, an error, no ad and an ad, only the last returns
// early; the first two fall through to the hand-over below. Only a reported error becomes an
// analytics event.
void AdSlotChain::loaded(int n, std::shared_ptr<FullScreenAd> ad,
                         const std::optional<AdError>& error) {
    if (error) {
        C::PrintStatus(name(n) + " failed to load with error: " + error->message);
        owner_.adEvent(AnalyticsAdAction::FailedShow, text(family_).adType, id(n));
    } else if (!ad) {
        C::PrintStatus(name(n) + " failed to load.");
    } else {
        C::PrintStatus(name(n) + " loaded.");
        // The casts are unchecked. They hold because loadFamily chose the load call by the same
        // family_, so the ad has the type of the field it goes into.
        switch (family_) {
        case AdFamily::Interstitial:
            owner_.interstitialAd = std::static_pointer_cast<InterstitialAd>(ad);
            break;
        case AdFamily::ImageInterstitial:
            owner_.image_interstitial_Ad = std::static_pointer_cast<InterstitialAd>(ad);
            break;
        case AdFamily::Rewarded:
            owner_.rewardedAd = std::static_pointer_cast<RewardedAd>(ad);
            break;
        case AdFamily::RewardedInterstitial:
            owner_.rewardedInterstitialAd = std::static_pointer_cast<RewardedInterstitialAd>(ad);
            break;
        }
        // The ad is already in its field here, so the chain's owner keeps it alive after this
        // local pointer is gone.
        watch(*ad, n);
        return;
    }
    // A show request found nothing ready: the second network gets one try.
    if (n == 1 && interstitial() && owner_.CallAd) {
        // Lowered before the call, so one show request leads to one try at most. Example: with
        // CallAd up, a failure of slot 1 calls the second network and requests slot 2; if slots 2
        // and 3 fail as well, they only move the chain on or end it.
        owner_.CallAd = false;
        if (RemoteValues* facade = RemoteValues::Instance.tryGet())
            facade->ISManager->ShowIronSourceInterstitial();
    }
    if (n < 3) request(n + 1);
}

// Every handler captures the slot number the ad was loaded for, so a later event still names that
// slot, whatever the chain has requested since.
void AdSlotChain::watch(FullScreenAd& ad, int n) {
    // The handlers must not hold the ad itself: the ad owns them.
    const Ref<C> self(owner_);
    ad.opened.subscribe(
        [self, this, n] { onMain(self, "ad opened", [this, n](C&) { opened(n); }); });
    ad.closed.subscribe(
        [self, this, n] { onMain(self, "ad closed", [this, n](C&) { closed(n); }); });
    ad.impressionRecorded.subscribe([self, this, n] {
        onMain(self, "ad impression",
               [this, n](C&) { C::PrintStatus(name(n) + " recorded an impression."); });
    });
    ad.clicked.subscribe([self, this, n] {
        onMain(self, "ad clicked",
               [this, n](C&) { C::PrintStatus(name(n) + " recorded a click."); });
    });
    // The error is copied into the posted work, because the reference is good only during the
    // handler's call. The paid handler does the same with its value.
    ad.failedToShow.subscribe([self, this, n](const AdError& e) {
        onMain(self, "ad failed to show", [this, n, e](C&) { failedToShow(n, e); });
    });
    ad.paid.subscribe([self, this, n](const AdValue& v) {
        onMain(self, "ad paid", [this, n, v](C&) { paid(n, v); });
    });
}

// An opening is what analytics gets as Clicked; the ad's own click event is only logged.
// holdShowingAd also cancels the effect of a switch-off still pending from an earlier ad.
void AdSlotChain::opened(int n) {
    C::PrintStatus(name(n) + " opening.");
    owner_.adEvent(AnalyticsAdAction::Clicked, text(family_).adType, id(n));
    owner_.holdShowingAd();
}

void AdSlotChain::closed(int n) {
    if (family_ == AdFamily::Interstitial && n == 3)
        C::PrintStatus("Admob Interstitial ad closed.");
    else
        C::PrintStatus(name(n) + " closed.");
    // Must come before the reload: if slot 1 then failed to load with CallAd still up, loaded
    // would show an ad of the second network although nobody asked for one.
    if (n == 1 && interstitial()) owner_.CallAd = false;
    request(n);
    // Lowers the showing flag after a delay, not at once.
    owner_.ShowingAdStatus();
}

void AdSlotChain::failedToShow(int n, const AdError& error) {
    C::PrintStatus(name(n) + " failed to show with error: " + error.message);
    // Slot 3 lowers the flag too: nothing of this ad is on screen; its chain ends here.
    owner_.dropShowingAd();
    if (n == 3) return;
    request(n + 1);
    // The request above is for slot 2, and loaded looks at CallAd for slot 1 only, so the order of
    // these two lines does not matter.
    if (n == 1 && interstitial()) owner_.CallAd = false;
}

// All formats log the payment, but only Rewarded goes on to the reward and its analytics event.
void AdSlotChain::paid(int n, const AdValue& value) {
    C::PrintStatus(C::paidStatus(name(n) + " received a paid event.", value));
    if (family_ != AdFamily::Rewarded) return;
    // The one place the main network pays a reward.
    giveRewardIfDispatcher(owner_.world());
    owner_.adEvent(AnalyticsAdAction::RewardReceived, AnalyticsAdType::RewardedVideo, id(n));
}

} // namespace fl
