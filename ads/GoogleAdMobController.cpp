/*
 * Runs the main network's ads from the main loop: it starts the SDK, keeps an app-open ad loaded,
 * shows the full-screen formats and places the two banners. Completed initialisation triggers the
 * first loads; after that, closes, failed shows and show calls that find nothing ask for new ones.
 * SDK callbacks copy what they carry and pass it to the main loop, where the controller's fields
 * are read and written. ShowingAd and offAt_ work as a pair: raising the flag for a shown ad sets
 * the deadline to infinity, and only a close gives it a finite time again. Slot and banner retries
 * are left to the chain members, so the request methods here mostly pick a chain and a starting
 * slot.
 */
#include "ads/GoogleAdMobController.h"

#include "ads/OnMain.h"
#include "platform/adnetworks/AppOpenAd.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/InterstitialAd.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/RewardedAd.h"
#include "platform/adnetworks/RewardedInterstitialAd.h"
#include "platform/analyticssvc/AnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

#include <limits>
#include <sstream>

namespace fl {

Ref<GoogleAdMobController> GoogleAdMobController::Instance;

namespace {
using Self = Ref<GoogleAdMobController>;

// Seconds, used for both the deadline and the delayed call in ShowingAdStatus. The two must stay
// equal: a call that came before the deadline would return without lowering the flag.
constexpr float kOffDelay = 0.8f;

// A reward amount as the status lines show it: 1, 2.5.
std::string amountText(double amount) {
    std::ostringstream os;
    // The classic locale keeps the decimal point a point whatever the global locale is, so 2.5
    // never prints as 2,5. Default stream formatting drops trailing zeros, which is why 1.0 prints
    // as 1.
    os.imbue(std::locale::classic());
    os << amount;
    return os.str();
}

} // namespace

// --- Set-up, flags, app-open ad.

void GoogleAdMobController::onCreate() {
    // Only a living other controller makes this one a duplicate. Once the earlier one is gone,
    // alive() is false and the newcomer takes over Instance.
    if (Instance.alive() && Instance.tryGet() != this) {
        // The object goes at the end of the frame; until then it must not start the network.
        setEnabled(false);
        world().destroy(object());
        return;
    }
    Instance = this;
}

void GoogleAdMobController::onStart() {
    MainAdNetwork& net = network();
    net.setIosAppPauseOnBackground(true);
    RequestConfiguration config;
    config.childDirectedTreatment = ChildDirectedTreatment::Unspecified;
    config.testDeviceIds = {"SIMULATOR", testDeviceId};
    // Set before initialize, because the first ad requests go out from the completion handler and
    // have to find this configuration in place.
    net.setRequestConfiguration(std::move(config));
    // The callbacks hold a Ref rather than this, since they run on the SDK's thread at a time the
    // controller does not choose.
    const Self self(*this);
    net.initialize([self](const InitStatus&) { HandleInitCompleteAction(self); });
    net.appStateChanged().subscribe(
        [self](const AppState& state) { OnAppStateChanged(self, state); });
}

// The first log line is written on the SDK's thread, the second on the main loop, so seeing just
// one shows where the hand-over stopped. The loads start at slot 1 of each full-screen chain;
// banners are not requested until someone asks for them.
void GoogleAdMobController::HandleInitCompleteAction(const Self& self) {
    Log::info("Initialization complete.");
    onMain(self, "HandleInitCompleteAction", [](GoogleAdMobController& c) {
        Log::info("Initialization complete.");
        c.RequestAndLoadImageInterstitialAd();
        c.RequestAndLoadInterstitialAd();
        c.RequestAndLoadRewardedAd();
        c.RequestAndLoadRewardedInterstitialAd();
        c.RequestAndLoadAppOpenAd();
    });
}

MainAdNetwork& GoogleAdMobController::network() const {
    return world().get<MainAdNetwork>();
}

AdRequest GoogleAdMobController::CreateAdRequest() const {
    return AdRequest().addKeyword(requestKeyword);
}

void GoogleAdMobController::PrintStatus(const std::string& message) {
    Log::info(message);
}

// The amount is printed in micros, without conversion: 1200 stands for 0.0012 of the currency.
std::string GoogleAdMobController::paidStatus(const std::string& what, const AdValue& v) {
    return what + " (currency: " + v.currencyCode + ", value: " + std::to_string(v.valueMicros);
}

void GoogleAdMobController::adEvent(AnalyticsAdAction action, AnalyticsAdType adType,
                                    const std::string& placement) {
    world().get<AnalyticsService>().adEvent(action, adType, "admob", placement);
}

// Starts the countdown after a close. With a close at 10.0 the deadline is 10.8; a second close at
// 10.5 moves it to 11.3, so the call due at 10.8 returns early and the one due at 11.3 lowers the
// flag. Until then a foreground check still finds the flag up and keeps the app-open ad away.
void GoogleAdMobController::ShowingAdStatus() {
    offAt_ = time().time + kOffDelay;
    invoke("OffAdNow", kOffDelay);
}

void GoogleAdMobController::holdShowingAd() {
    ShowingAd = true;
    // No finite time reaches infinity, so a delayed call left over from an earlier close cannot
    // lower the flag while this ad is up.
    offAt_ = std::numeric_limits<double>::infinity();
}

void GoogleAdMobController::OffAdNow() {
    // The delayed call runs once its delay has passed, so a small tolerance is enough.
    if (time().time + 1e-4 < offAt_) return;
    // The deadline alone is not enough: an ad may be on screen without having moved it. The flag
    // then stays up, to be lowered after a later close.
    if (fullScreenAdUp()) return;
    ShowingAd = false;
}

// Leaves offAt_ alone. A delayed call that is still pending can at most lower a flag that is
// already down.
void GoogleAdMobController::dropShowingAd() {
    if (!fullScreenAdUp()) ShowingAd = false;
}

bool GoogleAdMobController::fullScreenAdUp() const {
    // A banner's page closes without a ShowingAdStatus, so it must not keep the flag up.
    const auto up = network().screen().shownAd();
    return up && up->format != "banner";
}

// The comparison is strict: with the four-hour timeout, an ad that arrived at 10:00 can be shown
// until just before 14:00.
bool GoogleAdMobController::IsAppOpenAdAvailable() const {
    return appOpenAd && appOpenAd->canShow() && LocalClock::now() < appOpenExpireTime;
}

void GoogleAdMobController::OnAppStateChanged(const Self& self, AppState state) {
    Log::info("App State is " + std::string(appStateName(state)));
    // Going to the background is only logged; coming back is what may bring up the app-open ad.
    if (state != AppState::Foreground) return;
    onMain(self, "OnAppStateChanged", [](GoogleAdMobController& c) { c.foregroundCheck(); });
}

// Reads ShowingAd when the main loop gets to it, not when the SDK raised the event, so a
// full-screen ad asked for in between still blocks the app-open ad.
void GoogleAdMobController::foregroundCheck() {
    Log::info(std::string("Status of Ad = ") + (ShowingAd ? "True" : "False"));
    if (ShowingAd) {
        Log::info("Showing Ad Thats Why No App Open");
        return;
    }
    ShowAppOpenAd();
}

void GoogleAdMobController::RequestAndLoadAppOpenAd() {
    PrintStatus("Requesting Admob App Open ad.");
    // The held ad goes before the new one is asked for, so until the answer arrives no app-open ad
    // is available and ShowAppOpenAd only logs.
    if (appOpenAd) DestroyAppOpenAd();
    const Self self(*this);
    network().loadAppOpenAd(
        Admob_AppOpen_Id, ScreenOrientation::Landscape, CreateAdRequest(),
        [self](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
            onMain(self, "RequestAndLoadAppOpenAd",
                   [ad, error](GoogleAdMobController& c) { c.appOpenLoaded(ad, error); });
        });
}

// Takes over a loaded ad or reports why there is none. Both failure paths leave the field as it
// was and do not ask again; the reloads below hang on events of an ad that did load.
void GoogleAdMobController::appOpenLoaded(std::shared_ptr<AppOpenAd> ad,
                                          const std::optional<AdError>& error) {
    if (error) {
        PrintStatus("Admob App open ad failed to load with error: " + error->message);
        return;
    }
    if (!ad) {
        PrintStatus("Admob App open ad failed to load.");
        return;
    }
    PrintStatus("Admob App Open ad loaded. Please background the app and return.");
    appOpenAd = ad;
    // The lifetime counts from the ad's arrival on the main loop, not from the request.
    appOpenExpireTime = LocalClock::now() + APPOPEN_TIMEOUT;
    const Self self(*this);
    // The handlers below capture the controller's Ref and not the ad: a shared pointer to the ad
    // stored in the ad's own events would keep it alive in a cycle.
    ad->opened.subscribe([self] {
        onMain(self, "AppOpenAd.opened", [](GoogleAdMobController& c) {
            PrintStatus("Admob App open ad opened.");
            // For this format the flag rises when the ad opens, not when show is called as with
            // the other full-screen formats.
            c.holdShowingAd();
        });
    });
    ad->closed.subscribe([self] {
        onMain(self, "AppOpenAd.closed", [](GoogleAdMobController& c) {
            PrintStatus("Admob App open ad closed.");
            c.ShowingAdStatus();
            // The request also destroys the ad that has just closed, as it is still the held one.
            c.RequestAndLoadAppOpenAd();
        });
    });
    ad->impressionRecorded.subscribe([self] {
        onMain(self, "AppOpenAd.impressionRecorded", [](GoogleAdMobController&) {
            PrintStatus("Admob App open ad recorded an impression.");
        });
    });
    ad->clicked.subscribe([self] {
        onMain(self, "AppOpenAd.clicked",
               [](GoogleAdMobController&) { PrintStatus("Admob App open ad recorded a click."); });
    });
    ad->failedToShow.subscribe([self](const AdError& e) {
        onMain(self, "AppOpenAd.failedToShow", [e](GoogleAdMobController& c) {
            PrintStatus("Admob App open ad failed to show with error: " + e.message);
            // The flag needs no lowering here, because ShowAppOpenAd does not raise it before the
            // ad opens.
            c.RequestAndLoadAppOpenAd();
        });
    });
    ad->paid.subscribe([self](const AdValue& v) {
        onMain(self, "AppOpenAd.paid", [v](GoogleAdMobController&) {
            PrintStatus(paidStatus("Admob App open ad received a paid event.", v));
        });
    });
}

void GoogleAdMobController::DestroyAppOpenAd() {
    if (!appOpenAd) return;
    appOpenAd->destroy();
    // Forgetting the object makes a second call a no-op and IsAppOpenAdAvailable false.
    appOpenAd.reset();
}

// Checks the flag itself although foregroundCheck has done so, because it is also a registered
// operation that can be called directly. The log line below is written both when the flag is up
// and when no ad is available.
void GoogleAdMobController::ShowAppOpenAd() {
    if (IsAppOpenAdAvailable() && !ShowingAd) {
        appOpenAd->show();
        return;
    }
    Log::info("Showing Ad Thats Why No App Open");
}

void GoogleAdMobController::OpenAdInspector() {
    PrintStatus("Opening Ad inspector.");
    const Self self(*this);
    network().openAdInspector([self](const std::optional<AdError>& error) {
        // The error is captured by copy: the reference belongs to the SDK's call, which may be
        // over when the main loop runs this.
        onMain(self, "OpenAdInspector", [error](GoogleAdMobController&) {
            if (error)
                PrintStatus("Ad inspector failed to open with error: " + error->message);
            else
                PrintStatus("Ad inspector opened successfully.");
        });
    });
}

// --- Full-screen slots.

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    // Starting at slot 1 leaves the whole chain to fall back on; the variants ending in 2 and 3
    // enter it later and have fewer units left.
    interstitials_.request(1);
}
void GoogleAdMobController::RequestAndLoadInterstitialAd2() {
    interstitials_.request(2);
}
void GoogleAdMobController::RequestAndLoadInterstitialAd3() {
    interstitials_.request(3);
}
void GoogleAdMobController::RequestAndLoadImageInterstitialAd() {
    imageInterstitials_.request(1);
}
void GoogleAdMobController::RequestAndLoadImageInterstitialAd2() {
    imageInterstitials_.request(2);
}
void GoogleAdMobController::RequestAndLoadImageInterstitialAd3() {
    imageInterstitials_.request(3);
}
void GoogleAdMobController::RequestAndLoadRewardedAd() {
    rewardeds_.request(1);
}
void GoogleAdMobController::RequestAndLoadRewardedAd2() {
    rewardeds_.request(2);
}
void GoogleAdMobController::RequestAndLoadRewardedAd3() {
    rewardeds_.request(3);
}
void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd() {
    rewardedInterstitials_.request(1);
}
void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd2() {
    rewardedInterstitials_.request(2);
}
void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd3() {
    rewardedInterstitials_.request(3);
}

// Either way CallAd ends up true. A ready ad is shown and holds the flag at once, without waiting
// for its opened event, so a foreground check in between already sees it.
void GoogleAdMobController::ShowInterstitialAd() {
    if (interstitialAd && interstitialAd->canShow()) {
        interstitialAd->show();
        CallAd = true;
        holdShowingAd();
        return;
    }
    PrintStatus("Admob Interstitial ad is not ready yet.");
    // Sets the flag directly and not through holdShowingAd, since no ad is up whose close would
    // set a new deadline; offAt_ keeps its old value. CallAd arms the second network's one try,
    // which belongs to slot 1, and the request below starts there.
    ShowingAd = CallAd = true;
    RequestAndLoadInterstitialAd();
    adEvent(AnalyticsAdAction::FailedShow, AnalyticsAdType::Interstitial, "");
}

void GoogleAdMobController::Show_Image_InterstitialAd() {
    if (image_interstitial_Ad && image_interstitial_Ad->canShow()) {
        image_interstitial_Ad->show();
        CallAd = true;
        holdShowingAd();
        return;
    }
    PrintStatus("Admob Image Interstitial ad is not ready yet.");
    ShowingAd = CallAd = true;
    RequestAndLoadImageInterstitialAd();
    // Reported under the same type as the plain interstitial, with an empty placement, so these
    // events do not tell the two formats apart.
    adEvent(AnalyticsAdAction::FailedShow, AnalyticsAdType::Interstitial, "");
}

// Asks only whether an ad is held, not canShow as the interstitials do. With none held it enters
// the chain at slot 2, sends no analytics event and leaves both shared flags as they are.
void GoogleAdMobController::ShowRewardedAd() {
    if (rewardedAd) {
        rewardedAd->show([](const Reward& r) {
            // SDK thread; the reward itself is paid with the paid event.
            MainThread::post([amount = r.amount] {
                // Posted without the controller's Ref because it touches no field; the amount is
                // copied out since the Reward is only lent for the call.
                PrintStatus("Admob Rewarded ad granted a reward: " + amountText(amount));
            });
        });
        holdShowingAd();
        return;
    }
    PrintStatus("Admob Rewarded ad is not ready yet.");
    RequestAndLoadRewardedAd2();
}

// Differs from ShowRewardedAd when nothing is held: it starts again at slot 1 and reports the
// failed show, under the rewarded video type.
void GoogleAdMobController::ShowRewardedInterstitialAd() {
    if (rewardedInterstitialAd) {
        rewardedInterstitialAd->show([](const Reward& r) {
            MainThread::post([amount = r.amount] {
                PrintStatus("Admob Rewarded interstitial granded a reward: " + amountText(amount));
            });
        });
        holdShowingAd();
        return;
    }
    PrintStatus("Admob Rewarded interstitial ad is not ready yet.");
    RequestAndLoadRewardedInterstitialAd();
    adEvent(AnalyticsAdAction::FailedShow, AnalyticsAdType::RewardedVideo, "");
}

void GoogleAdMobController::DestroyInterstitialAd() {
    // The field keeps the destroyed object, unlike DestroyAppOpenAd, so destroyed() is what stops
    // a second call from destroying it again.
    if (interstitialAd && !interstitialAd->destroyed()) interstitialAd->destroy();
}

void GoogleAdMobController::Destroy_Image_InterstitialAd() {
    if (image_interstitial_Ad && !image_interstitial_Ad->destroyed())
        image_interstitial_Ad->destroy();
}

// --- Banners.

void GoogleAdMobController::RequestBannerAd(AdSize AdType, AdPosition adPosition) {
    // Size and position are captured by value because the chain calls this again after a failed
    // load: if the first identifier fails, the second gets a view of the same size in the same
    // place.
    banner_.request([AdType, adPosition](MainAdNetwork& net, const std::string& id) {
        return net.createBannerView(id, AdType, adPosition);
    });
}

AdPosition GoogleAdMobController::squarePlacement(SquareBannerPosition p) {
    switch (p) {
    case SquareBannerPosition::TopLeft:
    case SquareBannerPosition::CenterRight: // not a right-hand position
        return AdPosition::TopLeft;
    case SquareBannerPosition::TopRight:
        return AdPosition::TopRight;
    case SquareBannerPosition::BottomLeft:
        return AdPosition::BottomLeft;
    case SquareBannerPosition::BottomRight:
        return AdPosition::BottomRight;
    case SquareBannerPosition::Center:
        return AdPosition::Center;
    case SquareBannerPosition::CenterLeft:
        // Not an SDK position but a signal to RequestSquareBannerAd, which then places the view by
        // the kCenterLeftX and kCenterLeftY offsets, 25 and 65 dp.
        return AdPosition::Custom;
    }
    // Reached by numbers outside the enumeration, which a scene file can hold: 9 matches no case
    // and ends up bottom-left.
    return AdPosition::BottomLeft;
}

void GoogleAdMobController::DestroyBannerAd() {
    banner_.destroy();
}

void GoogleAdMobController::RequestSquareBannerAd() {
    // A retry reads the position again, as a new request would.
    squareBanner_.request([this](MainAdNetwork& net, const std::string& id) {
        // Read inside the lambda, so a position changed between a failed load and its retry takes
        // effect on the retry.
        const AdPosition at = squarePlacement(squareBannerPos);
        return at == AdPosition::Custom
                   ? net.createBannerView(id, AdSize::mediumRectangle(), kCenterLeftX, kCenterLeftY)
                   : net.createBannerView(id, AdSize::mediumRectangle(), at);
    });
}

void GoogleAdMobController::DestroySquareBannerAd() {
    squareBanner_.destroy();
}

// Ties names to members for scene data and calls by name. The operations listed take no arguments,
// which leaves RequestBannerAd out. OffAdNow is listed under the string that ShowingAdStatus gives
// to invoke, so the two spellings must stay alike.
void GoogleAdMobController::describe(Schema<GoogleAdMobController>& s) {
    using C = GoogleAdMobController;
    // The strings are the names used in scene data: renaming a member is harmless as long as its
    // string stays the same. The running indices and the SDK objects are not listed, being
    // run-time state.
    s.field("Admob_Banner_Ids", &C::Admob_Banner_Ids)
        .field("Admob_SquareBanner_Ids", &C::Admob_SquareBanner_Ids)
        .field("Admob_Interstitial_Id", &C::Admob_Interstitial_Id)
        .field("Admob_Interstitial_Id2", &C::Admob_Interstitial_Id2)
        .field("Admob_Interstitial_Id3", &C::Admob_Interstitial_Id3)
        .field("Admob_Image_InterstitialId", &C::Admob_Image_InterstitialId)
        .field("Admob_Image_InterstitialId2", &C::Admob_Image_InterstitialId2)
        .field("Admob_Image_InterstitialId3", &C::Admob_Image_InterstitialId3)
        .field("Admob_Rewarded_Id", &C::Admob_Rewarded_Id)
        .field("Admob_Rewarded_Id2", &C::Admob_Rewarded_Id2)
        .field("Admob_Rewarded_Id3", &C::Admob_Rewarded_Id3)
        .field("Admob_RewardedInterstitial_Id", &C::Admob_RewardedInterstitial_Id)
        .field("Admob_RewardedInterstitial_Id2", &C::Admob_RewardedInterstitial_Id2)
        .field("Admob_RewardedInterstitial_Id3", &C::Admob_RewardedInterstitial_Id3)
        .field("Admob_AppOpen_Id", &C::Admob_AppOpen_Id)
        .field("requestKeyword", &C::requestKeyword)
        .field("testDeviceId", &C::testDeviceId);
    // squareBannerPos is a number in scene files; registerAdsTypes declares it.
    s.op("ShowingAdStatus", &C::ShowingAdStatus)
        .op("OffAdNow", &C::OffAdNow)
        .op("RequestAndLoadAppOpenAd", &C::RequestAndLoadAppOpenAd)
        .op("DestroyAppOpenAd", &C::DestroyAppOpenAd)
        .op("ShowAppOpenAd", &C::ShowAppOpenAd)
        .op("OpenAdInspector", &C::OpenAdInspector)
        .op("RequestAndLoadInterstitialAd", &C::RequestAndLoadInterstitialAd)
        .op("RequestAndLoadInterstitialAd2", &C::RequestAndLoadInterstitialAd2)
        .op("RequestAndLoadInterstitialAd3", &C::RequestAndLoadInterstitialAd3)
        .op("RequestAndLoadImageInterstitialAd", &C::RequestAndLoadImageInterstitialAd)
        .op("RequestAndLoadImageInterstitialAd2", &C::RequestAndLoadImageInterstitialAd2)
        .op("RequestAndLoadImageInterstitialAd3", &C::RequestAndLoadImageInterstitialAd3)
        .op("RequestAndLoadRewardedAd", &C::RequestAndLoadRewardedAd)
        .op("RequestAndLoadRewardedAd2", &C::RequestAndLoadRewardedAd2)
        .op("RequestAndLoadRewardedAd3", &C::RequestAndLoadRewardedAd3)
        .op("RequestAndLoadRewardedInterstitialAd", &C::RequestAndLoadRewardedInterstitialAd)
        .op("RequestAndLoadRewardedInterstitialAd2", &C::RequestAndLoadRewardedInterstitialAd2)
        .op("RequestAndLoadRewardedInterstitialAd3", &C::RequestAndLoadRewardedInterstitialAd3)
        .op("ShowInterstitialAd", &C::ShowInterstitialAd)
        .op("Show_Image_InterstitialAd", &C::Show_Image_InterstitialAd)
        .op("ShowRewardedAd", &C::ShowRewardedAd)
        .op("ShowRewardedInterstitialAd", &C::ShowRewardedInterstitialAd)
        .op("DestroyInterstitialAd", &C::DestroyInterstitialAd)
        .op("Destroy_Image_InterstitialAd", &C::Destroy_Image_InterstitialAd)
        .op("DestroyBannerAd", &C::DestroyBannerAd)
        .op("RequestSquareBannerAd", &C::RequestSquareBannerAd)
        .op("DestroySquareBannerAd", &C::DestroySquareBannerAd);
}

} // namespace fl
