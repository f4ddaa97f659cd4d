#pragma once
#include "ads/AdSlotChain.h"
#include "ads/BannerChain.h"
#include "platform/adnetworks/AdTypes.h"
#include "platform/adnetworks/LocalClock.h"
#include "platform/core/World.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace fl {

enum class AnalyticsAdAction;
enum class AnalyticsAdType;
class AppOpenAd;
class BannerView;
class FullScreenAd;
class InterstitialAd;
class MainAdNetwork;
class RewardedAd;
class RewardedInterstitialAd;

// Where the loading ad (the medium rectangle) sits. Scene files give the number.
enum class SquareBannerPosition {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
    Center = 4,
    CenterLeft = 5,
    CenterRight = 6
};

// The main ad network's controller: start-up, the app-open ad, the four full-screen formats with
// three slots each (AdSlotChain), the standard banner and the loading ad (BannerChain). It owns
// the fields and the two shared flags; the chains work on them. The network answers on a thread
// of its own; every handler hands its work to the main loop before it touches a field, so all
// fields and both shared flags live on the main loop only.
class GoogleAdMobController : public Behaviour {
  public:
    static Ref<GoogleAdMobController> Instance;

    GoogleAdMobController() = default;
    // The chains hold references to this controller's own fields.
    GoogleAdMobController(const GoogleAdMobController&) = delete;
    GoogleAdMobController& operator=(const GoogleAdMobController&) = delete;

    // Where the loading ad is asked for at `squareBannerPos` p: an SDK position, or Custom at
    // kCenterLeftX, kCenterLeftY dp. The layout check keeps screens clear of it.
    static AdPosition squarePlacement(SquareBannerPosition p);
    static constexpr int kCenterLeftX = 25, kCenterLeftY = 65;

    // Scene-set unit identifiers.
    List<std::string> Admob_Banner_Ids{"", "", ""};
    int currentBanner = 0;
    SquareBannerPosition squareBannerPos = SquareBannerPosition::TopLeft;
    List<std::string> Admob_SquareBanner_Ids{"", "", ""};
    int currentSquareBanner = 0;
    std::string Admob_Interstitial_Id, Admob_Interstitial_Id2, Admob_Interstitial_Id3;
    std::string Admob_Image_InterstitialId, Admob_Image_InterstitialId2,
        Admob_Image_InterstitialId3;
    std::string Admob_Rewarded_Id, Admob_Rewarded_Id2, Admob_Rewarded_Id3;
    std::string Admob_RewardedInterstitial_Id, Admob_RewardedInterstitial_Id2,
        Admob_RewardedInterstitial_Id3;
    std::string Admob_AppOpen_Id;

    static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};
    LocalClock::TimePoint appOpenExpireTime{};

    // SDK objects. A field keeps its object after the SDK destroyed it, until the next load of
    // the same kind replaces it; nothing here destroys an object twice.
    std::shared_ptr<AppOpenAd> appOpenAd;
    std::shared_ptr<BannerView> bannerView;
    std::shared_ptr<BannerView> SquarebannerView;
    std::shared_ptr<InterstitialAd> interstitialAd;
    std::shared_ptr<InterstitialAd> image_interstitial_Ad;
    std::shared_ptr<RewardedAd> rewardedAd;
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAd;

    // Shared with ISAds: a full-screen ad is up or was just asked for (keeps the app-open ad
    // away); an interstitial show was asked for (arms the one-time fallback).
    bool ShowingAd = false;
    bool CallAd = false;

    // Settings from the scene: the keyword every request carries, and the test device.
    std::string requestKeyword;
    std::string testDeviceId; // 32 hexadecimal digits

    // A second controller removes its own object; the first stays Instance.
    void onCreate() override;
    // First enabled (by the facade once the remote settings are in): starts the network.
    void onStart() override;

    // Every operation below runs on the main loop; the network's answers come later, handed
    // over to the main loop as well.
    void ShowingAdStatus(); // ShowingAd falls 0.8 s (scaled) from now
    // Lowers ShowingAd unless it belongs to a later ad: one on screen now, or one that closed
    // less than 0.8 s ago. An earlier close's delayed call thus never clears the flag of an ad
    // that came up after it.
    void OffAdNow();
    // A full-screen ad of either network came up: ShowingAd rises and stays up until 0.8 s
    // after that ad's own close.
    void holdShowingAd();
    // A show failed: ShowingAd falls at once, unless another full-screen ad is on screen (the
    // show may have failed because of it).
    void dropShowingAd();

    // Held, not shown or destroyed yet, and the local clock is before its expiry.
    bool IsAppOpenAdAvailable() const;
    // SDK thread: logs the new state and hands the rest to the main loop. Static, so nothing
    // of the controller is touched off the main loop.
    static void OnAppStateChanged(const Ref<GoogleAdMobController>& self, AppState state);
    void RequestAndLoadAppOpenAd(); // the held one, if any, is destroyed first
    void DestroyAppOpenAd();        // destroys and forgets the held one
    void ShowAppOpenAd();           // only when available and no other full-screen ad is up
    void OpenAdInspector();

    // Full-screen slots: a request loads that slot; a failure moves on to the next slot, and
    // slot 3 ends the chain. The interstitial formats destroy their held ad first.
    void RequestAndLoadInterstitialAd();
    void RequestAndLoadInterstitialAd2();
    void RequestAndLoadInterstitialAd3();
    void RequestAndLoadImageInterstitialAd();
    void RequestAndLoadImageInterstitialAd2();
    void RequestAndLoadImageInterstitialAd3();
    void RequestAndLoadRewardedAd();
    void RequestAndLoadRewardedAd2();
    void RequestAndLoadRewardedAd3();
    void RequestAndLoadRewardedInterstitialAd();
    void RequestAndLoadRewardedInterstitialAd2();
    void RequestAndLoadRewardedInterstitialAd3();
    // Shows the held ad; with none that can be shown, requests the format again (and arms the
    // one-time fallback to the second network).
    void ShowInterstitialAd();
    void Show_Image_InterstitialAd();
    // Shows the held ad; with none held, requests slot 2.
    void ShowRewardedAd();
    void ShowRewardedInterstitialAd();
    void DestroyInterstitialAd();        // no-op when none is held or it is destroyed already
    void Destroy_Image_InterstitialAd(); // likewise

    // Banners: a request replaces the view of its kind; a failed load tries the next
    // identifier with the same size and position, and the index stays moved for the run.
    void RequestBannerAd(AdSize AdType, AdPosition adPosition);
    void DestroyBannerAd(); // no-op without a live view
    void RequestSquareBannerAd();
    void DestroySquareBannerAd(); // no-op without a live view

    static void describe(Schema<GoogleAdMobController>& s);

  private:
    friend class AdSlotChain;
    friend class BannerChain;

    AdRequest CreateAdRequest() const;
    // Writes one status line; no state, so any thread.
    static void PrintStatus(const std::string& message);
    // SDK thread: the completion of initialisation.
    static void HandleInitCompleteAction(const Ref<GoogleAdMobController>& self);

    // "what (currency: USD, value: 1200": the paid event's status line.
    static std::string paidStatus(const std::string& what, const AdValue& value);

    MainAdNetwork& network() const;
    void adEvent(AnalyticsAdAction action, AnalyticsAdType adType, const std::string& placement);

    void appOpenLoaded(std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error);
    void foregroundCheck();

    bool fullScreenAdUp() const; // of either network; a banner's page does not count
    // Scaled time from which OffAdNow may lower the flag; +inf while an ad is up.
    double offAt_ = 0;

    AdSlotChain interstitials_{*this, AdFamily::Interstitial};
    AdSlotChain imageInterstitials_{*this, AdFamily::ImageInterstitial};
    AdSlotChain rewardeds_{*this, AdFamily::Rewarded};
    AdSlotChain rewardedInterstitials_{*this, AdFamily::RewardedInterstitial};
    BannerChain banner_{*this,
                        {"Admob Banner", "Failed to load all Admob Banners.", true, "banner"},
                        Admob_Banner_Ids,
                        currentBanner,
                        bannerView};
    BannerChain squareBanner_{
        *this,
        {"Square Banner", "Failed to load all Sqaure banners.", false, "square banner"},
        Admob_SquareBanner_Ids,
        currentSquareBanner,
        SquarebannerView};
};

} // namespace fl
