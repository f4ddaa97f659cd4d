#include "ads/GoogleAdMobController.h"

#include "ads/ISAds.h"
#include "ads/RemoteValues.h"
#include "ads/RewardDispatch.h"
#include "platform/adnetworks/AppOpenAd.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/InterstitialAd.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/RewardedAd.h"
#include "platform/adnetworks/RewardedInterstitialAd.h"
#include "platform/analyticssvc/AnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

#include <sstream>

namespace fl {

Ref<GoogleAdMobController> GoogleAdMobController::Instance;

namespace {
using Family = GoogleAdMobController::Family;
using Self = Ref<GoogleAdMobController>;

// Hands `step` to the main loop. It runs there inside the dispatch guard, and only while the
// controller still exists. Any thread; the Ref is only resolved on the main loop.
template <class F> void onMain(const Self& self, const char* op, F step) {
    MainThread::post([self, op, step = std::move(step)]() mutable {
        if (GoogleAdMobController* c = self.tryGet()) c->world().guard(c, op, [&] { step(*c); });
    });
}

struct FamilyText {
    const char* name;    // P in the status lines
    const char* request; // the request line's start, before N
    AnalyticsAdType adType;
};

const FamilyText& text(Family f) {
    static const FamilyText texts[] = {
        {"Admob Interstitial", "Requesting Admob Interstitial ad", AnalyticsAdType::Interstitial},
        {"Admob Image Interstitial", "Requesting Admob Image Interstitial ad",
         AnalyticsAdType::Interstitial},
        {"Admob Rewarded", "Requesting Admob Rewarded ad", AnalyticsAdType::RewardedVideo},
        {"Admob Rewarded interstitial", "Requesting Admob Rewarded Interstitial ad",
         AnalyticsAdType::Interstitial},
    };
    return texts[static_cast<int>(f)];
}

bool isInterstitial(Family f) {
    return f == Family::Interstitial || f == Family::ImageInterstitial;
}

std::string slotName(Family f, int n) {
    return std::string(text(f).name) + " ad" + std::to_string(n);
}

std::string paidLine(const std::string& what, const AdValue& v) {
    return what + " (currency: " + v.currencyCode + ", value: " + std::to_string(v.valueMicros);
}

// A reward amount as the status lines show it: 1, 2.5.
std::string amountText(double amount) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << amount;
    return os.str();
}

void loadFamily(MainAdNetwork& net, Family f, const std::string& unitId, const AdRequest& request,
                std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)> done) {
    switch (f) {
    case Family::Interstitial:
    case Family::ImageInterstitial:
        return net.loadInterstitialAd(
            unitId, request,
            [done](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) { done(ad, e); });
    case Family::Rewarded:
        return net.loadRewardedAd(
            unitId, request,
            [done](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) { done(ad, e); });
    case Family::RewardedInterstitial:
        return net.loadRewardedInterstitialAd(unitId, request,
                                              [done](std::shared_ptr<RewardedInterstitialAd> ad,
                                                     std::optional<AdError> e) { done(ad, e); });
    }
}

AdPosition squarePlacement(SquareBannerPosition p) {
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
        return AdPosition::Custom;
    }
    return AdPosition::BottomLeft;
}

constexpr int kCenterLeftX = 25, kCenterLeftY = 65;
} // namespace

// --- Set-up, flags, app-open ad.

void GoogleAdMobController::onCreate() {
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
    net.setRequestConfiguration(std::move(config));
    const Self self(*this);
    net.initialize([self](const InitStatus&) { HandleInitCompleteAction(self); });
    net.appStateChanged().subscribe(
        [self](const AppState& state) { OnAppStateChanged(self, state); });
}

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

void GoogleAdMobController::adEvent(AnalyticsAdAction action, AnalyticsAdType adType,
                                    const std::string& placement) {
    world().get<AnalyticsService>().adEvent(action, adType, "admob", placement);
}

void GoogleAdMobController::ShowingAdStatus() {
    invoke("OffAdNow", 0.8f);
}

void GoogleAdMobController::OffAdNow() {
    ShowingAd = false;
}

bool GoogleAdMobController::IsAppOpenAdAvailable() const {
    return appOpenAd && appOpenAd->canShow() && LocalClock::now() < appOpenExpireTime;
}

void GoogleAdMobController::OnAppStateChanged(const Self& self, AppState state) {
    Log::info("App State is " + std::string(appStateName(state)));
    if (state != AppState::Foreground) return;
    onMain(self, "OnAppStateChanged", [](GoogleAdMobController& c) { c.foregroundCheck(); });
}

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
    if (appOpenAd) DestroyAppOpenAd();
    const Self self(*this);
    network().loadAppOpenAd(
        Admob_AppOpen_Id, ScreenOrientation::Landscape, CreateAdRequest(),
        [self](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
            onMain(self, "RequestAndLoadAppOpenAd",
                   [ad, error](GoogleAdMobController& c) { c.appOpenLoaded(ad, error); });
        });
}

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
    appOpenExpireTime = LocalClock::now() + APPOPEN_TIMEOUT;
    const Self self(*this);
    ad->opened.subscribe([self] {
        onMain(self, "AppOpenAd.opened", [](GoogleAdMobController& c) {
            PrintStatus("Admob App open ad opened.");
            c.ShowingAd = true;
        });
    });
    ad->closed.subscribe([self] {
        onMain(self, "AppOpenAd.closed", [](GoogleAdMobController& c) {
            PrintStatus("Admob App open ad closed.");
            c.ShowingAdStatus();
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
            c.RequestAndLoadAppOpenAd();
        });
    });
    ad->paid.subscribe([self](const AdValue& v) {
        onMain(self, "AppOpenAd.paid", [v](GoogleAdMobController&) {
            PrintStatus(paidLine("Admob App open ad received a paid event.", v));
        });
    });
}

void GoogleAdMobController::DestroyAppOpenAd() {
    if (!appOpenAd) return;
    appOpenAd->destroy();
    appOpenAd.reset();
}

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
        onMain(self, "OpenAdInspector", [error](GoogleAdMobController&) {
            if (error)
                PrintStatus("Ad inspector failed to open with error: " + error->message);
            else
                PrintStatus("Ad inspector opened successfully.");
        });
    });
}

// --- Full-screen slots.

const std::string& GoogleAdMobController::slotId(Family f, int n) const {
    using Id = std::string GoogleAdMobController::*;
    static const Id ids[4][3] = {
        {&GoogleAdMobController::Admob_Interstitial_Id,
         &GoogleAdMobController::Admob_Interstitial_Id2,
         &GoogleAdMobController::Admob_Interstitial_Id3},
        {&GoogleAdMobController::Admob_Image_InterstitialId,
         &GoogleAdMobController::Admob_Image_InterstitialId2,
         &GoogleAdMobController::Admob_Image_InterstitialId3},
        {&GoogleAdMobController::Admob_Rewarded_Id, &GoogleAdMobController::Admob_Rewarded_Id2,
         &GoogleAdMobController::Admob_Rewarded_Id3},
        {&GoogleAdMobController::Admob_RewardedInterstitial_Id,
         &GoogleAdMobController::Admob_RewardedInterstitial_Id2,
         &GoogleAdMobController::Admob_RewardedInterstitial_Id3},
    };
    return this->*ids[static_cast<int>(f)][n - 1];
}

std::shared_ptr<FullScreenAd> GoogleAdMobController::held(Family f) const {
    switch (f) {
    case Family::Interstitial:
        return interstitialAd;
    case Family::ImageInterstitial:
        return image_interstitial_Ad;
    case Family::Rewarded:
        return rewardedAd;
    case Family::RewardedInterstitial:
        return rewardedInterstitialAd;
    }
    return nullptr;
}

void GoogleAdMobController::requestSlot(Family f, int n) {
    PrintStatus(std::string(text(f).request) + std::to_string(n) + ".");
    // The rewarded formats leave their held ad alone until a new one replaces it.
    if (isInterstitial(f))
        if (auto ad = held(f); ad && !ad->destroyed()) ad->destroy();
    const Self self(*this);
    loadFamily(network(), f, slotId(f, n), CreateAdRequest(),
               [self, f, n](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
                   onMain(self, "slot load result", [f, n, ad, error](GoogleAdMobController& c) {
                       c.slotLoaded(f, n, ad, error);
                   });
               });
}

void GoogleAdMobController::slotLoaded(Family f, int n, std::shared_ptr<FullScreenAd> ad,
                                       const std::optional<AdError>& error) {
    const std::string name = slotName(f, n);
    if (error) {
        PrintStatus(name + " failed to load with error: " + error->message);
        adEvent(AnalyticsAdAction::FailedShow, text(f).adType, slotId(f, n));
    } else if (!ad) {
        PrintStatus(name + " failed to load.");
    } else {
        PrintStatus(name + " loaded.");
        switch (f) {
        case Family::Interstitial:
            interstitialAd = std::static_pointer_cast<InterstitialAd>(ad);
            break;
        case Family::ImageInterstitial:
            image_interstitial_Ad = std::static_pointer_cast<InterstitialAd>(ad);
            break;
        case Family::Rewarded:
            rewardedAd = std::static_pointer_cast<RewardedAd>(ad);
            break;
        case Family::RewardedInterstitial:
            rewardedInterstitialAd = std::static_pointer_cast<RewardedInterstitialAd>(ad);
            break;
        }
        watchSlot(*ad, f, n);
        return;
    }
    // A show request found nothing ready: the second network gets one try.
    if (n == 1 && isInterstitial(f) && CallAd) {
        CallAd = false;
        if (RemoteValues* facade = RemoteValues::Instance.tryGet())
            facade->ISManager->ShowIronSourceInterstitial();
    }
    if (n < 3) requestSlot(f, n + 1);
}

void GoogleAdMobController::watchSlot(FullScreenAd& ad, Family f, int n) {
    // The handlers must not hold the ad itself: the ad owns them.
    const Self self(*this);
    ad.opened.subscribe([self, f, n] {
        onMain(self, "ad opened", [f, n](GoogleAdMobController& c) { c.slotOpened(f, n); });
    });
    ad.closed.subscribe([self, f, n] {
        onMain(self, "ad closed", [f, n](GoogleAdMobController& c) { c.slotClosed(f, n); });
    });
    ad.impressionRecorded.subscribe([self, f, n] {
        onMain(self, "ad impression", [f, n](GoogleAdMobController&) {
            PrintStatus(slotName(f, n) + " recorded an impression.");
        });
    });
    ad.clicked.subscribe([self, f, n] {
        onMain(self, "ad clicked", [f, n](GoogleAdMobController&) {
            PrintStatus(slotName(f, n) + " recorded a click.");
        });
    });
    ad.failedToShow.subscribe([self, f, n](const AdError& e) {
        onMain(self, "ad failed to show",
               [f, n, e](GoogleAdMobController& c) { c.slotFailedToShow(f, n, e); });
    });
    ad.paid.subscribe([self, f, n](const AdValue& v) {
        onMain(self, "ad paid", [f, n, v](GoogleAdMobController& c) { c.slotPaid(f, n, v); });
    });
}

void GoogleAdMobController::slotOpened(Family f, int n) {
    PrintStatus(slotName(f, n) + " opening.");
    adEvent(AnalyticsAdAction::Clicked, text(f).adType, slotId(f, n));
    ShowingAd = true;
}

void GoogleAdMobController::slotClosed(Family f, int n) {
    if (f == Family::Interstitial && n == 3)
        PrintStatus("Admob Interstitial ad closed.");
    else
        PrintStatus(slotName(f, n) + " closed.");
    if (n == 1 && isInterstitial(f)) CallAd = false;
    requestSlot(f, n);
    ShowingAdStatus();
}

void GoogleAdMobController::slotFailedToShow(Family f, int n, const AdError& error) {
    PrintStatus(slotName(f, n) + " failed to show with error: " + error.message);
    // Nothing is on screen now, so slot 3 lowers the flag too; its chain ends here.
    ShowingAd = false;
    if (n == 3) return;
    requestSlot(f, n + 1);
    if (n == 1 && isInterstitial(f)) CallAd = false;
}

void GoogleAdMobController::slotPaid(Family f, int n, const AdValue& value) {
    PrintStatus(paidLine(slotName(f, n) + " received a paid event.", value));
    if (f != Family::Rewarded) return;
    // The one place the main network pays a reward.
    giveRewardIfDispatcher(world());
    adEvent(AnalyticsAdAction::RewardReceived, AnalyticsAdType::RewardedVideo, slotId(f, n));
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    requestSlot(Family::Interstitial, 1);
}
void GoogleAdMobController::RequestAndLoadInterstitialAd2() {
    requestSlot(Family::Interstitial, 2);
}
void GoogleAdMobController::RequestAndLoadInterstitialAd3() {
    requestSlot(Family::Interstitial, 3);
}
void GoogleAdMobController::RequestAndLoadImageInterstitialAd() {
    requestSlot(Family::ImageInterstitial, 1);
}
void GoogleAdMobController::RequestAndLoadImageInterstitialAd2() {
    requestSlot(Family::ImageInterstitial, 2);
}
void GoogleAdMobController::RequestAndLoadImageInterstitialAd3() {
    requestSlot(Family::ImageInterstitial, 3);
}
void GoogleAdMobController::RequestAndLoadRewardedAd() {
    requestSlot(Family::Rewarded, 1);
}
void GoogleAdMobController::RequestAndLoadRewardedAd2() {
    requestSlot(Family::Rewarded, 2);
}
void GoogleAdMobController::RequestAndLoadRewardedAd3() {
    requestSlot(Family::Rewarded, 3);
}
void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd() {
    requestSlot(Family::RewardedInterstitial, 1);
}
void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd2() {
    requestSlot(Family::RewardedInterstitial, 2);
}
void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd3() {
    requestSlot(Family::RewardedInterstitial, 3);
}

void GoogleAdMobController::ShowInterstitialAd() {
    if (interstitialAd && interstitialAd->canShow()) {
        interstitialAd->show();
        ShowingAd = CallAd = true;
        return;
    }
    PrintStatus("Admob Interstitial ad is not ready yet.");
    ShowingAd = CallAd = true;
    RequestAndLoadInterstitialAd();
    adEvent(AnalyticsAdAction::FailedShow, AnalyticsAdType::Interstitial, "");
}

void GoogleAdMobController::Show_Image_InterstitialAd() {
    if (image_interstitial_Ad && image_interstitial_Ad->canShow()) {
        image_interstitial_Ad->show();
        ShowingAd = CallAd = true;
        return;
    }
    PrintStatus("Admob Image Interstitial ad is not ready yet.");
    ShowingAd = CallAd = true;
    RequestAndLoadImageInterstitialAd();
    adEvent(AnalyticsAdAction::FailedShow, AnalyticsAdType::Interstitial, "");
}

void GoogleAdMobController::ShowRewardedAd() {
    if (rewardedAd) {
        rewardedAd->show([](const Reward& r) {
            // SDK thread; the reward itself is paid with the paid event.
            MainThread::post([amount = r.amount] {
                PrintStatus("Admob Rewarded ad granted a reward: " + amountText(amount));
            });
        });
        ShowingAd = true;
        return;
    }
    PrintStatus("Admob Rewarded ad is not ready yet.");
    RequestAndLoadRewardedAd2();
}

void GoogleAdMobController::ShowRewardedInterstitialAd() {
    if (rewardedInterstitialAd) {
        rewardedInterstitialAd->show([](const Reward& r) {
            MainThread::post([amount = r.amount] {
                PrintStatus("Admob Rewarded interstitial granded a reward: " + amountText(amount));
            });
        });
        ShowingAd = true;
        return;
    }
    PrintStatus("Admob Rewarded interstitial ad is not ready yet.");
    RequestAndLoadRewardedInterstitialAd();
    adEvent(AnalyticsAdAction::FailedShow, AnalyticsAdType::RewardedVideo, "");
}

void GoogleAdMobController::DestroyInterstitialAd() {
    if (interstitialAd && !interstitialAd->destroyed()) interstitialAd->destroy();
}

void GoogleAdMobController::Destroy_Image_InterstitialAd() {
    if (image_interstitial_Ad && !image_interstitial_Ad->destroyed())
        image_interstitial_Ad->destroy();
}

// --- Banners.

void GoogleAdMobController::RequestBannerAd(AdSize AdType, AdPosition adPosition) {
    PrintStatus("Requesting Admob Banner ad.");
    DestroyBannerAd();
    bannerView = network().createBannerView(Admob_Banner_Ids[static_cast<size_t>(currentBanner)],
                                            AdType, adPosition);
    const Self self(*this);
    BannerView& view = *bannerView;
    view.loaded.subscribe([self] {
        onMain(self, "banner loaded",
               [](GoogleAdMobController&) { PrintStatus("Admob Banner ad loaded."); });
    });
    view.loadFailed.subscribe([self, AdType, adPosition](const AdError& e) {
        onMain(self, "banner load failed", [AdType, adPosition, e](GoogleAdMobController& c) {
            c.bannerLoadFailed(AdType, adPosition, e);
        });
    });
    view.impressionRecorded.subscribe([self] {
        onMain(self, "banner impression", [](GoogleAdMobController&) {
            PrintStatus("Admob Banner ad recorded an impression.");
        });
    });
    view.clicked.subscribe([self] {
        onMain(self, "banner clicked",
               [](GoogleAdMobController&) { PrintStatus("Admob Banner ad recorded a click."); });
    });
    view.opened.subscribe([self] {
        onMain(self, "banner opened", [](GoogleAdMobController& c) {
            PrintStatus("Admob Banner ad opening.");
            c.adEvent(AnalyticsAdAction::Clicked, AnalyticsAdType::Banner,
                      c.Admob_Banner_Ids[static_cast<size_t>(c.currentBanner)]);
        });
    });
    view.closed.subscribe([self] {
        onMain(self, "banner closed",
               [](GoogleAdMobController&) { PrintStatus("Admob Banner ad closed."); });
    });
    view.paid.subscribe([self](const AdValue& v) {
        onMain(self, "banner paid", [v](GoogleAdMobController&) {
            PrintStatus(paidLine("Admob Banner ad received a paid event.", v));
        });
    });
    view.load(CreateAdRequest());
}

void GoogleAdMobController::bannerLoadFailed(AdSize size, AdPosition position,
                                             const AdError& error) {
    PrintStatus("Admob Banner ad failed to load with error: " + error.message);
    if (currentBanner < Admob_Banner_Ids.count() - 1) {
        ++currentBanner;
        RequestBannerAd(size, position);
    } else {
        Log::info("Failed to load all Admob Banners.");
    }
    // Read after the index moved: the identifier now being tried, or the last one.
    adEvent(AnalyticsAdAction::FailedShow, AnalyticsAdType::Banner,
            Admob_Banner_Ids[static_cast<size_t>(currentBanner)]);
}

void GoogleAdMobController::DestroyBannerAd() {
    if (bannerView && !bannerView->destroyed()) bannerView->destroy();
}

void GoogleAdMobController::RequestSquareBannerAd() {
    PrintStatus("Requesting Square Banner ad.");
    DestroySquareBannerAd();
    const std::string& id = Admob_SquareBanner_Ids[static_cast<size_t>(currentSquareBanner)];
    const AdPosition at = squarePlacement(squareBannerPos);
    SquarebannerView =
        at == AdPosition::Custom
            ? network().createBannerView(id, AdSize::mediumRectangle(), kCenterLeftX, kCenterLeftY)
            : network().createBannerView(id, AdSize::mediumRectangle(), at);
    const Self self(*this);
    BannerView& view = *SquarebannerView;
    auto line = [self](const char* op, const char* message) {
        return [self, op, message] {
            onMain(self, op, [message](GoogleAdMobController&) { PrintStatus(message); });
        };
    };
    view.loaded.subscribe(line("square banner loaded", "Square Banner ad loaded."));
    view.loadFailed.subscribe([self](const AdError& e) {
        onMain(self, "square banner load failed",
               [e](GoogleAdMobController& c) { c.squareBannerLoadFailed(e); });
    });
    view.impressionRecorded.subscribe(
        line("square banner impression", "Square Banner ad recorded an impression."));
    view.clicked.subscribe(line("square banner clicked", "Square Banner ad recorded a click."));
    view.opened.subscribe(line("square banner opened", "Square Banner ad opening."));
    view.closed.subscribe(line("square banner closed", "Square Banner ad closed."));
    view.paid.subscribe([self](const AdValue& v) {
        onMain(self, "square banner paid", [v](GoogleAdMobController&) {
            PrintStatus(paidLine("Square Banner ad received a paid event.", v));
        });
    });
    view.load(CreateAdRequest());
}

void GoogleAdMobController::squareBannerLoadFailed(const AdError& error) {
    PrintStatus("Square Banner ad failed to load with error: " + error.message);
    if (currentSquareBanner >= Admob_SquareBanner_Ids.count() - 1) {
        Log::info("Failed to load all Sqaure banners.");
        return;
    }
    ++currentSquareBanner;
    RequestSquareBannerAd();
}

void GoogleAdMobController::DestroySquareBannerAd() {
    if (SquarebannerView && !SquarebannerView->destroyed()) SquarebannerView->destroy();
}

void GoogleAdMobController::describe(Schema<GoogleAdMobController>& s) {
    using C = GoogleAdMobController;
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
