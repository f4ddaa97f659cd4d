#pragma once
#include "platform/adnetworks/AdTypes.h"
#include "platform/core/World.h"

#include <string>

namespace fl {

class GoogleAdMobController;
class ISAds;
struct ConfigResponse;

// The one door every screen uses for adverts and analytics. It lives on the persistent object
// of the splash scene, fetches the remote ad settings when created and forwards each request to
// the main network's controller or the second network's adapter. Main loop only.
class RemoteValues : public Behaviour {
  public:
    // Sent (empty) with the remote-configuration fetch.
    struct userAttributes {};
    struct appAttributes {};

    static Ref<RemoteValues> Instance;

    Ref<ISAds> ISManager;                    // scene-set
    Ref<GoogleAdMobController> AdmobManager; // scene-set
    float timeToComplete = 0;                // timer interstitial period, seconds
    bool admobPriority = true;               // the next timer interstitial goes to the main network
    float currentTime = 0;                   // counted towards timeToComplete
    bool timerStarted = false;

    // The first instance becomes Instance; every instance fetches and persists.
    void onCreate() override;
    // The analytics service is initialised; ad components may still be disabled.
    void onStart() override;
    // Counts the period while it runs (scaled time, so a paused game stops it).
    void onFrame() override;
    void onDestroyed() override;

    // Adverts, called on the main loop by any screen. None reports a result back; a missing
    // component reference is the engine's error and nothing else happens.
    void Show_Admob_Interstital();       // the main network's interstitial
    void Show_Admob_Image_Interstital(); // the main network's image interstitial
    void Show_IronSource_Interstitial(); // the second network's interstitial
    // The main network, but the first request after each full period goes to the second
    // network and starts the next period.
    void Show_Timer_Interstitial();
    void ResetTimer();        // back to main-first, nothing counted
    void StartTimer();        // the period counts from now on
    void ShowRewardedVideo(); // "FreeCash" is 1 before either network is asked
    // A rewarded video of either network could be shown now (no request is made).
    bool RewardedVideoReady() const;
    void ShowBanner(AdSize AdType, AdPosition adPosition); // replaces the standard banner
    void ShowBannerTop();                                  // standard size, at the top
    void HideBanner();    // no-op without a live standard banner view
    void ShowLoadingAd(); // replaces the loading ad (the medium rectangle)
    void HideLoadingAd(); // no-op without a live loading-ad view
    void ShowOpenAd();    // the app-open ad, when one is held, fresh and nothing else is up
    // Does nothing while the object is inactive; the answer comes later on the main loop.
    void FetchRemoteConfiguration();
    // A fetched answer: the period from "adsTimer", both ad components enabled.
    void GetServerPlacementInfoResponse();

    // Analytics: each sends exactly one game-flow analytics event.
    void LogOpenFirst_FTUX();
    void LogCustomFTUXEvent(std::string eventString);
    void LogLevelStart_FTUX(const std::string& levelName, int levelNumber);
    void LogLevelCompleteFailed_FTUX(const std::string& levelName, int levelNumber,
                                     float levelScore);
    void LogLevelCompleteSuccessful_FTUX(const std::string& levelName, int levelNumber,
                                         float levelScore);
    void LogOpenFirst();
    void LogGameStart();
    void LogPlayerProfile();
    void LogPlayButton();
    void LogCharacterSelected();
    void LogVehicle_Selected();
    void LogWeapon_Selected();
    void LogGameCompleteHome();
    void LogGameCompleteRestart();
    void LogGameCompleteNext();
    void LogGameFailedHome();
    void LogGameFailedRestart();
    void LogGamePauseHome();
    void LogGamePauseRestart();
    void LogGamePauseResume();
    void LogSelectedLevel(int selectedLevelNumber);
    void LogSelectedMode(int selectedModeNumber);
    void LogModeNSelectedLevel(int selectedModeNumber, int selectedLevelNumber);
    void LogSelectedEnviornment(int selectedEnvNumber);
    void LogSelectedEnviornmentMode(int selectedEnvNumber, int selectedModeNumber);
    void LogSelectedEnviornmentModeLevel(int selectedModeNumber, int selectedEnvNumber,
                                         int selectedLevelNumber);
    void LogLevelStart(int levelNumber);
    void LogLevelStart(int modeNumber, int levelNumber);
    void LogLevelStart(int modeNumber, int envNumber, int levelNumber);
    void LogLevelCompleteFailed(int levelNumber, float levelScore);
    void LogLevelCompleteFailed(int modeNumber, int levelNumber, float levelScore);
    void LogLevelCompleteFailed(int modeNumber, int envNumber, int levelNumber, float levelScore);
    void LogLevelCompleteSuccessful(int levelNumber, float levelScore);
    void LogLevelCompleteSuccessful(int modeNumber, int levelNumber, float levelScore);
    void LogLevelCompleteSuccessful(int modeNumber, int envNumber, int levelNumber,
                                    float levelScore);
    void LogTaskStart(std::string taskName);
    void LogTaskFailed(const std::string& taskName, float taskScore);
    void LogTaskSuccessful(const std::string& taskName, float taskScore);
    void LogCustomEvent(std::string eventName);
    void LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType);
    void LogRewardEvent(float rewardAmount, const std::string& rewardType);
    void LogShopPurchaseEvent(int price, const std::string& itemID, const std::string& itemName);

    static void describe(Schema<RemoteValues>& s);

  private:
    // Handler of the fetch-completed notification; the status is not looked at.
    void ApplyRemoteSettings(const ConfigResponse& response);
};

} // namespace fl
