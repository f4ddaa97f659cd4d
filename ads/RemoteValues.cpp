/*
 * Decides which ad network serves each request and turns game-flow calls into analytics events. At
 * creation the component claims the shared Instance and asks for the remote settings; a remote or
 * default answer sets the period, enables both ad components and starts the countdown that onFrame
 * keeps. That countdown and Show_Timer_Interstitial share admobPriority and currentTime, so the
 * two must change together. The other advert calls go straight to one of the two scene-set
 * components. The Log methods build an event name, reduce or format the score, and hand the result
 * to the analytics service that onStart initialises.
 */
#include "ads/RemoteValues.h"

#include <optional>

#include "ads/GoogleAdMobController.h"
#include "ads/ISAds.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/RewardedAd.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/analyticssvc/AnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/remoteconfig/RemoteConfigClient.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>

namespace fl {

// Claimed in onCreate only while no live holder exists, and given up in onDestroyed only by the
// holder, so a later instance can take over after the first is gone.
Ref<RemoteValues> RemoteValues::Instance;

namespace {
// Seconds. Used twice: as the whole answer when the settings come from defaults, and as the
// fallback for "adsTimer" in a remote answer.
constexpr float kDefaultAdsTimer = 35;

// Plain decimal digits whatever the locale, with no digit grouping, so event names come out the
// same on every device; localeText is the one that follows the locale.
std::string num(int n) {
    return std::to_string(n);
}

// A level score as a progression score: truncated toward zero, kept inside 32 bits.
// "[Mode<m>_][Env<e>_]<what>_Level_<n>": the name of every level event.
std::string levelEvent(const char* what, int level, std::optional<int> mode = std::nullopt,
                       std::optional<int> env = std::nullopt) {
    // The optionals are tested for presence, not for value, so mode 0 still gives "Mode0_". With
    // what "Selected", level 5, mode 2 and env 3 the name is "Mode2_Env3_Selected_Level_5"; with
    // the level alone it is "Selected_Level_5".
    std::string name;
    if (mode) name += "Mode" + num(*mode) + "_";
    if (env) name += "Env" + num(*env) + "_";
    return name + what + "_Level_" + num(level);
}

// Turns a float score into the whole number a level event carries: 87.9 gives 87 and -87.9 gives
// -87. The range tests must stay ahead of the cast, because casting a float that does not fit in
// an int is undefined behaviour.
int truncated(float score) {
    // NaN compares false with everything, so it would slip past both range tests and reach the
    // cast.
    if (std::isnan(score)) return 0;
    // As a float this literal rounds up to 2147483648, one more than an int holds, hence >= and
    // not >. The next float below it is 2147483520, which fits.
    if (score >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (score <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(score);
}

// A float in the general numeric format of the current locale: the shortest digits that read
// back as the same float, written plainly (100000, 0.0001, 16777216) unless that would take
// more than seven places, or more than the digits themselves, before the separator, or more
// than three zeros after it (1E+07, 1.5E-05); the locale's decimal separator (12.5, or 12,5).
std::string localeText(float value) {
    // The text is built in two passes: to_chars finds the shortest digits in scientific form, then
    // the digits are laid out again as plain or exponent notation. 12.5 starts as "1.25e+01",
    // which gives digits "125", exponent 1 and scale 2, and ends as "12.5".
    char buf[64];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific); // d.ddde+XX
    std::string out(buf, ec == std::errc() ? end : buf);
    const size_t e = out.find('e');
    // Infinity and NaN have no digits to lay out and keep the text to_chars gave them.
    if (std::isfinite(value) && e != std::string::npos) {
        const bool negative = out[0] == '-';
        std::string digits;
        // Starts after the minus sign and stops before the 'e', so only digits are collected; the
        // sign is put back when out is rebuilt.
        for (size_t i = negative ? 1 : 0; i < e; ++i)
            if (out[i] != '.') digits += out[i];
        // stoi accepts the sign and the leading zero, so "+01" gives 1 and "-05" gives -5.
        const int exponent = std::stoi(out.substr(e + 1));
        const int scale = exponent + 1; // digits before the separator
        const int count = static_cast<int>(digits.size());
        out = negative ? "-" : "";
        // Plain notation needs a scale from -3 up to 7, or up to the digit count when that is
        // larger. 100000 has scale 6 and stays plain; 10000000 has one digit and scale 8 and
        // becomes "1E+07"; 16777216 also has scale 8, but eight digits, and stays plain.
        if (value == 0 || (scale >= -3 && scale <= std::max(count, 7))) {
            // Values below 1: 0.0001 has scale -3, so three zeros go between "0." and the digit
            // "1".
            if (scale <= 0) {
                out += "0." + std::string(static_cast<size_t>(-scale), '0') + digits;
            } else if (scale >= count) {
                // Whole numbers are filled up with zeros: 100000 is digit "1" plus 6 - 1 = 5
                // zeros. When scale equals count nothing is added.
                out += digits + std::string(static_cast<size_t>(scale - count), '0');
            } else {
                out += digits.substr(0, static_cast<size_t>(scale)) + "." +
                       digits.substr(static_cast<size_t>(scale));
            }
        } else {
            // One digit goes before the separator and the rest after it. A single digit gets no
            // separator, which makes 1E+07 and not 1.E+07.
            out += digits.substr(0, 1);
            if (count > 1) out += "." + digits.substr(1);
            const int shown = std::abs(exponent);
            // The exponent is padded to at least two digits and carries its sign: exponent -5 with
            // digits "15" gives "1.5E-05".
            out += std::string("E") + (exponent < 0 ? "-" : "+") + (shown < 10 ? "0" : "") +
                   std::to_string(shown);
        }
    }
    // Reads the global C++ locale at the time of the call. The replacement runs last because the
    // layout above works with '.' throughout; at most one '.' is present, so no other character is
    // touched.
    const char point = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    for (char& ch : out)
        if (ch == '.') ch = point;
    return out;
}
} // namespace

// --- Lifecycle.

void RemoteValues::onCreate() {
    // Tests alive() and not mere assignment, so a reference left by a destroyed instance does not
    // block the new one.
    if (!Instance.alive()) Instance = this;
    FetchRemoteConfiguration();
    object().setPersistent(true);
}

void RemoteValues::onStart() {
    world().get<AnalyticsService>().initialize();
}

void RemoteValues::onFrame() {
    // Counting also stops once the second network's turn is due, so time spent waiting for that
    // request is not credited to the next period.
    if (!timerStarted || !admobPriority) return;
    currentTime += time().deltaTime;
    // With a period of 35, the first frame that brings the sum to 35 or more hands the next timer
    // interstitial to the second network. The overshoot is dropped, not carried over.
    if (currentTime >= timeToComplete) {
        admobPriority = false;
        currentTime = 0;
    }
}

void RemoteValues::onDestroyed() {
    // A duplicate that is destroyed must not clear the reference to the instance that holds the
    // place.
    if (Instance == this) Instance.reset();
}

// --- Remote settings.

void RemoteValues::FetchRemoteConfiguration() {
    if (!object().activeInHierarchy()) return;
    auto& client = world().get<RemoteConfigClient>();
    // The callback holds a Ref and not a bare this, because the component may be destroyed before
    // the answer arrives; tryGet then gives null and the answer is dropped.
    const Ref<RemoteValues> self(*this);
    // Subscribed before fetch is called, so the answer cannot arrive with no handler in place.
    client.subscribeFetchCompleted([self](const ConfigResponse& response) {
        if (RemoteValues* r = self.tryGet())
            r->world().guard(r, "ApplyRemoteSettings", [&] { r->ApplyRemoteSettings(response); });
    });
    client.fetch({}, {}); // userAttributes, appAttributes
    Log::info("Fetched Settings");
}

void RemoteValues::ApplyRemoteSettings(const ConfigResponse& response) {
    // Remote and default answers both enable the ad components and start the countdown; they
    // differ only in where the period comes from. A cached answer does neither, so the countdown
    // then begins only if something else sets timerStarted.
    switch (response.origin) {
    case ConfigOrigin::Remote:
        GetServerPlacementInfoResponse();
        break;
    case ConfigOrigin::Default:
        timeToComplete = kDefaultAdsTimer;
        AdmobManager->setEnabled(true);
        ISManager->setEnabled(true);
        timerStarted = true;
        break;
    case ConfigOrigin::Cached: // the scene's state stands
        break;
    }
}

void RemoteValues::GetServerPlacementInfoResponse() {
    // The period is set before timerStarted, so onFrame does not compare the count with the
    // earlier value. currentTime is left alone: time already counted still goes towards the new
    // period.
    timeToComplete = world().get<RemoteConfigClient>().getFloat("adsTimer", kDefaultAdsTimer);
    AdmobManager->setEnabled(true);
    ISManager->setEnabled(true);
    timerStarted = true;
}

// --- Adverts.

void RemoteValues::Show_Admob_Interstital() {
    AdmobManager->ShowInterstitialAd();
}

void RemoteValues::Show_Admob_Image_Interstital() {
    AdmobManager->Show_Image_InterstitialAd();
}

void RemoteValues::Show_IronSource_Interstitial() {
    ISManager->ShowIronSourceInterstitial();
}

void RemoteValues::Show_Timer_Interstitial() {
    // The main network's branch leaves currentTime untouched, so its interstitials do not postpone
    // the second network's turn. With a period of 35 counted from 0, requests at 10 and 30 go to
    // the main network and one at 40 goes to the second; counting then restarts from 0.
    if (admobPriority) {
        AdmobManager->ShowInterstitialAd();
        return;
    }
    ISManager->ShowIronSourceInterstitial();
    // Resetting the flag is what lets onFrame count again; without it every later timer request
    // would go to the second network.
    admobPriority = true;
    currentTime = 0;
}

void RemoteValues::ResetTimer() {
    // Cancels a turn already due to the second network. timerStarted is not changed, so a running
    // countdown begins a new period and a stopped one stays stopped.
    admobPriority = true;
    currentTime = 0;
}

void RemoteValues::StartTimer() {
    // Changes neither the period nor the count. While timeToComplete is still 0, the next counted
    // frame already completes the period.
    timerStarted = true;
}

void RemoteValues::ShowRewardedVideo() {
    // Written without consulting RewardedVideoReady(), so the value is set whether or not a video
    // can be shown.
    world().get<PrefStore>().setInt("FreeCash", 1);
    ISManager->ShowRewardedVideo();
}

bool RemoteValues::RewardedVideoReady() const {
    // The second network counts only while its adapter is alive, because ShowRewardedVideo goes
    // through that adapter. The service lookup may give null and is tested; if it has no video,
    // the main network is still asked.
    if (ISManager.alive())
        if (auto* net = world().service<SecondAdNetwork>(); net && net->isRewardedVideoAvailable())
            return true;
    // tryGet and the null tests make a missing controller or an ad that was not loaded answer
    // false, where the show methods dereference the component directly.
    const GoogleAdMobController* main = AdmobManager.tryGet();
    return main && main->rewardedAd && main->rewardedAd->canShow();
}

void RemoteValues::ShowBanner(AdSize AdType, AdPosition adPosition) {
    AdmobManager->RequestBannerAd(AdType, adPosition);
}

void RemoteValues::ShowBannerTop() {
    AdmobManager->RequestBannerAd(AdSize::banner(), AdPosition::Top);
}

void RemoteValues::HideBanner() {
    // The view stays referenced; one already destroyed is left alone.
    auto& view = AdmobManager->bannerView;
    // Both tests are needed: the view is null before the first request, and it stays set after
    // being destroyed, so a second call would otherwise destroy it again.
    if (view && !view->destroyed()) view->destroy();
}

void RemoteValues::ShowLoadingAd() {
    AdmobManager->RequestSquareBannerAd();
}

void RemoteValues::HideLoadingAd() {
    // A separate view from the standard banner's, so hiding the loading ad leaves that banner up,
    // and the reverse.
    auto& view = AdmobManager->SquarebannerView;
    if (view && !view->destroyed()) view->destroy();
}

void RemoteValues::ShowOpenAd() {
    AdmobManager->ShowAppOpenAd();
}

// --- Analytics.

namespace {
AnalyticsService& ga(const RemoteValues& r) {
    return r.world().get<AnalyticsService>();
}
} // namespace

void RemoteValues::LogOpenFirst_FTUX() {
    ga(*this).designEvent("Open_First_FTUX");
}
void RemoteValues::LogCustomFTUXEvent(std::string eventString) {
    ga(*this).designEvent(eventString);
}
void RemoteValues::LogLevelStart_FTUX(const std::string& levelName, int levelNumber) {
    // Name and number are joined without a separator: "Intro" and 3 give "FTUX_Intro3".
    ga(*this).progressionEvent(ProgressionStatus::Start, "FTUX_" + levelName + num(levelNumber));
}
void RemoteValues::LogLevelCompleteFailed_FTUX(const std::string& levelName, int levelNumber,
                                               float levelScore) {
    // The empty optional fills the slot in which task events pass their score as text; level
    // events pass a whole number after it.
    ga(*this).progressionEvent(ProgressionStatus::Fail, "FTUX_" + levelName + num(levelNumber),
                               std::nullopt, truncated(levelScore));
}
void RemoteValues::LogLevelCompleteSuccessful_FTUX(const std::string& levelName, int levelNumber,
                                                   float levelScore) {
    ga(*this).progressionEvent(ProgressionStatus::Complete, "FTUX_" + levelName + num(levelNumber),
                               std::nullopt, truncated(levelScore));
}
void RemoteValues::LogOpenFirst() {
    ga(*this).designEvent("Open_First");
}
void RemoteValues::LogGameStart() {
    ga(*this).designEvent("Game_Start");
}
void RemoteValues::LogPlayerProfile() {
    ga(*this).designEvent("Player_Profile");
}
void RemoteValues::LogPlayButton() {
    ga(*this).designEvent("Play_Button");
}
void RemoteValues::LogCharacterSelected() {
    ga(*this).designEvent("Character_Selected");
}
void RemoteValues::LogVehicle_Selected() {
    ga(*this).designEvent("Vehicle_Selected");
}
void RemoteValues::LogWeapon_Selected() {
    ga(*this).designEvent("Weapon_Selected");
}
void RemoteValues::LogGameCompleteHome() {
    ga(*this).designEvent("Game_Complete_Home");
}
void RemoteValues::LogGameCompleteRestart() {
    ga(*this).designEvent("Game_Complete_Restart");
}
void RemoteValues::LogGameCompleteNext() {
    ga(*this).designEvent("Game_Complete_Next");
}
void RemoteValues::LogGameFailedHome() {
    ga(*this).designEvent("Game_Failed_Home");
}
void RemoteValues::LogGameFailedRestart() {
    ga(*this).designEvent("Game_Failed_Restart");
}
void RemoteValues::LogGamePauseHome() {
    ga(*this).designEvent("Game_Pause_Home");
}
void RemoteValues::LogGamePauseRestart() {
    ga(*this).designEvent("Game_Pause_Restart");
}
void RemoteValues::LogGamePauseResume() {
    ga(*this).designEvent("Game_Pause_Resume");
}
void RemoteValues::LogSelectedLevel(int selectedLevelNumber) {
    ga(*this).designEvent(levelEvent("Selected", selectedLevelNumber));
}
void RemoteValues::LogSelectedMode(int selectedModeNumber) {
    ga(*this).designEvent("Selected_Mode_" + num(selectedModeNumber));
}
void RemoteValues::LogModeNSelectedLevel(int selectedModeNumber, int selectedLevelNumber) {
    // levelEvent takes the level first, then mode, then env, unlike the Log methods, which take
    // the level last. All are ints, so swapped arguments compile and only the event name goes
    // wrong.
    ga(*this).designEvent(levelEvent("Selected", selectedLevelNumber, selectedModeNumber));
}
void RemoteValues::LogSelectedEnviornment(int selectedEnvNumber) {
    ga(*this).designEvent("Selected_Env_" + num(selectedEnvNumber));
}
void RemoteValues::LogSelectedEnviornmentMode(int selectedEnvNumber, int selectedModeNumber) {
    // Takes env before mode, the reverse of LogSelectedEnviornmentModeLevel. Env 2 and mode 1 give
    // "Selected_Env2_Mode1", without the underscore that LogSelectedEnviornment puts before its
    // number.
    ga(*this).designEvent("Selected_Env" + num(selectedEnvNumber) + "_Mode" +
                          num(selectedModeNumber));
}
void RemoteValues::LogSelectedEnviornmentModeLevel(int selectedModeNumber, int selectedEnvNumber,
                                                   int selectedLevelNumber) {
    ga(*this).designEvent(
        levelEvent("Selected", selectedLevelNumber, selectedModeNumber, selectedEnvNumber));
}
void RemoteValues::LogLevelStart(int levelNumber) {
    ga(*this).progressionEvent(ProgressionStatus::Start, levelEvent("Start", levelNumber));
}
void RemoteValues::LogLevelStart(int modeNumber, int levelNumber) {
    ga(*this).progressionEvent(ProgressionStatus::Start,
                               levelEvent("Start", levelNumber, modeNumber));
}
void RemoteValues::LogLevelStart(int modeNumber, int envNumber, int levelNumber) {
    ga(*this).progressionEvent(ProgressionStatus::Start,
                               levelEvent("Start", levelNumber, modeNumber, envNumber));
}
void RemoteValues::LogLevelCompleteFailed(int levelNumber, float levelScore) {
    ga(*this).progressionEvent(ProgressionStatus::Fail, levelEvent("Failed", levelNumber),
                               std::nullopt, truncated(levelScore));
}
// The overloads are told apart by argument count alone: a call with two numbers means level and
// score, and three mean mode, level and score. Leaving out the score therefore still compiles,
// with the level number taken as the score. The same holds for LogLevelCompleteSuccessful.
void RemoteValues::LogLevelCompleteFailed(int modeNumber, int levelNumber, float levelScore) {
    ga(*this).progressionEvent(ProgressionStatus::Fail,
                               levelEvent("Failed", levelNumber, modeNumber), std::nullopt,
                               truncated(levelScore));
}
void RemoteValues::LogLevelCompleteFailed(int modeNumber, int envNumber, int levelNumber,
                                          float levelScore) {
    ga(*this).progressionEvent(ProgressionStatus::Fail,
                               levelEvent("Failed", levelNumber, modeNumber, envNumber),
                               std::nullopt, truncated(levelScore));
}
void RemoteValues::LogLevelCompleteSuccessful(int levelNumber, float levelScore) {
    ga(*this).progressionEvent(ProgressionStatus::Complete, levelEvent("Complete", levelNumber),
                               std::nullopt, truncated(levelScore));
}
void RemoteValues::LogLevelCompleteSuccessful(int modeNumber, int levelNumber, float levelScore) {
    ga(*this).progressionEvent(ProgressionStatus::Complete,
                               levelEvent("Complete", levelNumber, modeNumber), std::nullopt,
                               truncated(levelScore));
}
void RemoteValues::LogLevelCompleteSuccessful(int modeNumber, int envNumber, int levelNumber,
                                              float levelScore) {
    ga(*this).progressionEvent(ProgressionStatus::Complete,
                               levelEvent("Complete", levelNumber, modeNumber, envNumber),
                               std::nullopt, truncated(levelScore));
}
void RemoteValues::LogTaskStart(std::string taskName) {
    ga(*this).progressionEvent(ProgressionStatus::Start, taskName);
}
void RemoteValues::LogTaskFailed(const std::string& taskName, float taskScore) {
    // Task scores go out as text and keep their fraction, where level scores are truncated: 12.5
    // is sent as "12.5", or "12,5" under a locale with a decimal comma.
    ga(*this).progressionEvent(ProgressionStatus::Fail, taskName, localeText(taskScore));
}
void RemoteValues::LogTaskSuccessful(const std::string& taskName, float taskScore) {
    ga(*this).progressionEvent(ProgressionStatus::Complete, taskName, localeText(taskScore));
}
void RemoteValues::LogCustomEvent(std::string eventName) {
    ga(*this).designEvent(eventName);
}
void RemoteValues::LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType) {
    // The direction comes from isAdd alone; the amount is passed on with whatever sign it has.
    ga(*this).resourceEvent(isAdd ? ResourceFlow::Source : ResourceFlow::Sink, "Coins", Ammount,
                            ItemType, "");
}
void RemoteValues::LogRewardEvent(float rewardAmount, const std::string& rewardType) {
    ga(*this).resourceEvent(ResourceFlow::Sink, "VirtualCurrency", rewardAmount, rewardType, "");
}
void RemoteValues::LogShopPurchaseEvent(int price, const std::string& itemID,
                                        const std::string& itemName) {
    ga(*this).businessEvent("Virtual Currency", price, "Shop Purchase", itemID, itemName);
}

// --- Schema.

void RemoteValues::describe(Schema<RemoteValues>& s) {
    using R = RemoteValues;
    // Only the two component references are registered as fields; the timer state is not.
    s.field("ISManager", &R::ISManager).field("AdmobManager", &R::AdmobManager);
    // Operations are found by these strings, and the asset check looks up each play-script click
    // by class and operation name, so a rename here must be matched there. LogLevelStart is
    // overloaded, and the cast in the second list picks its one-argument form.
    s.op("Show_Admob_Interstital", &R::Show_Admob_Interstital)
        .op("Show_Admob_Image_Interstital", &R::Show_Admob_Image_Interstital)
        .op("Show_IronSource_Interstitial", &R::Show_IronSource_Interstitial)
        .op("Show_Timer_Interstitial", &R::Show_Timer_Interstitial)
        .op("ResetTimer", &R::ResetTimer)
        .op("StartTimer", &R::StartTimer)
        .op("ShowRewardedVideo", &R::ShowRewardedVideo)
        .op("ShowBannerTop", &R::ShowBannerTop)
        .op("HideBanner", &R::HideBanner)
        .op("ShowLoadingAd", &R::ShowLoadingAd)
        .op("HideLoadingAd", &R::HideLoadingAd)
        .op("ShowOpenAd", &R::ShowOpenAd)
        .op("FetchRemoteConfiguration", &R::FetchRemoteConfiguration)
        .op("GetServerPlacementInfoResponse", &R::GetServerPlacementInfoResponse);
    // The analytics operations that a control can call: none or one argument.
    s.op("LogOpenFirst_FTUX", &R::LogOpenFirst_FTUX)
        .op("LogCustomFTUXEvent", &R::LogCustomFTUXEvent)
        .op("LogOpenFirst", &R::LogOpenFirst)
        .op("LogGameStart", &R::LogGameStart)
        .op("LogPlayerProfile", &R::LogPlayerProfile)
        .op("LogPlayButton", &R::LogPlayButton)
        .op("LogCharacterSelected", &R::LogCharacterSelected)
        .op("LogVehicle_Selected", &R::LogVehicle_Selected)
        .op("LogWeapon_Selected", &R::LogWeapon_Selected)
        .op("LogGameCompleteHome", &R::LogGameCompleteHome)
        .op("LogGameCompleteRestart", &R::LogGameCompleteRestart)
        .op("LogGameCompleteNext", &R::LogGameCompleteNext)
        .op("LogGameFailedHome", &R::LogGameFailedHome)
        .op("LogGameFailedRestart", &R::LogGameFailedRestart)
        .op("LogGamePauseHome", &R::LogGamePauseHome)
        .op("LogGamePauseRestart", &R::LogGamePauseRestart)
        .op("LogGamePauseResume", &R::LogGamePauseResume)
        .op("LogSelectedLevel", &R::LogSelectedLevel)
        .op("LogSelectedMode", &R::LogSelectedMode)
        .op("LogSelectedEnviornment", &R::LogSelectedEnviornment)
        .op("LogLevelStart", static_cast<void (R::*)(int)>(&R::LogLevelStart))
        .op("LogTaskStart", &R::LogTaskStart)
        .op("LogCustomEvent", &R::LogCustomEvent);
}

} // namespace fl
