#pragma once
#include "platform/adnetworks/AdEvent.h"
#include "platform/adnetworks/AdTypes.h"

#include <string>

namespace fl {

// What the second network's events carry. describe() is the text a diagnostic line appends.
struct SecondAdInfo {
    std::string adUnit;    // "interstitial", "rewarded_video", "banner"
    std::string adNetwork; // the demand source that served it
    std::string instanceId;
    double revenue = 0; // of one impression, in the currency's units
    std::string describe() const;
};

struct SecondAdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
    std::string describe() const;
};

struct SecondImpressionData {
    std::string adUnit;
    std::string adNetwork;
    std::string instanceId;
    std::string placement;
    double revenue = 0;
    std::string describe() const;
};

struct OfferwallCredit {
    int credits = 0;
    int totalCredits = 0;
    bool totalCreditsFlag = false;
};

// Every event of the second network, raised on the main loop. Each happening raises its plain
// event and then its per-format listener event (the ones named ad...). The sandbox has no
// demand-only instances and no offerwall: those events exist to be subscribed to and are never
// raised.
struct SecondAdEvents {
    AdEvent<> initializationCompleted;

    struct Interstitial {
        AdEvent<> ready;
        AdEvent<AdError> loadFailed;
        AdEvent<> opened;
        AdEvent<> closed;
        AdEvent<> showSucceeded;
        AdEvent<AdError> showFailed;
        AdEvent<> clicked;
        AdEvent<std::string> readyDemandOnly;               // instance id
        AdEvent<std::string, AdError> loadFailedDemandOnly; // instance id, error
        AdEvent<std::string, AdError> showFailedDemandOnly; // instance id, error
        AdEvent<std::string> clickedDemandOnly;
        AdEvent<std::string> openedDemandOnly;
        AdEvent<std::string> closedDemandOnly;
        // Per-format listener.
        AdEvent<SecondAdInfo> adReady;
        AdEvent<AdError> adLoadFailed;
        AdEvent<SecondAdInfo> adOpened;
        AdEvent<SecondAdInfo> adClicked;
        AdEvent<SecondAdInfo> adShowSucceeded;
        AdEvent<AdError, SecondAdInfo> adShowFailed;
        AdEvent<SecondAdInfo> adClosed;
    } interstitial;

    struct RewardedVideo {
        AdEvent<bool> availabilityChanged;
        AdEvent<> opened;
        AdEvent<> started;
        AdEvent<> ended;
        AdEvent<SecondAdPlacement> rewarded; // earned: the placement says what
        AdEvent<> closed;
        AdEvent<AdError> showFailed;
        AdEvent<SecondAdPlacement> clicked;
        AdEvent<std::string> loadedDemandOnly;
        AdEvent<std::string, AdError> loadFailedDemandOnly;
        AdEvent<std::string> openedDemandOnly;
        AdEvent<std::string> closedDemandOnly;
        AdEvent<std::string> rewardedDemandOnly;
        AdEvent<std::string, AdError> showFailedDemandOnly;
        AdEvent<std::string> clickedDemandOnly;
        // Per-format listener.
        AdEvent<SecondAdInfo> adOpened;
        AdEvent<SecondAdInfo> adClosed;
        AdEvent<SecondAdInfo> adAvailable;
        AdEvent<> adUnavailable;
        AdEvent<AdError, SecondAdInfo> adShowFailed;
        AdEvent<SecondAdPlacement, SecondAdInfo> adRewarded;
        AdEvent<SecondAdPlacement, SecondAdInfo> adClicked;
    } rewardedVideo;

    struct Banner {
        AdEvent<> loaded;
        AdEvent<AdError> loadFailed;
        AdEvent<> clicked;
        AdEvent<> screenPresented;
        AdEvent<> screenDismissed;
        AdEvent<> leftApplication;
        // Per-format listener.
        AdEvent<SecondAdInfo> adLoaded;
        AdEvent<AdError> adLoadFailed;
        AdEvent<SecondAdInfo> adClicked;
        AdEvent<SecondAdInfo> adScreenPresented;
        AdEvent<SecondAdInfo> adScreenDismissed;
        AdEvent<SecondAdInfo> adLeftApplication;
    } banner;

    struct Offerwall {
        AdEvent<> opened;
        AdEvent<> closed;
        AdEvent<AdError> showFailed;
        AdEvent<OfferwallCredit> adCredited;
        AdEvent<AdError> getCreditsFailed;
        AdEvent<bool> available;
    } offerwall;

    // After each impression that earned something (a unit with a paid setting).
    AdEvent<SecondImpressionData> impressionSuccess;
    AdEvent<SecondImpressionData> impressionDataReady;
};

} // namespace fl
