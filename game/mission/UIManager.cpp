/*
 * Counts the mission down, keeps the HUD labels current and turns raised flags into a stored
 * outcome followed by a load of the results scene. The level number read on creation picks the
 * entry in the per-level tables. Each late frame then lowers the clock and runs the outcome check
 * on flags raised by the clock, the damage count, the delayed wreck call or other behaviours. The
 * button handlers meet this loop through isPause, which stops both clock and check, and through
 * the time scale.
 */
#include "game/mission/UIManager.h"

#include "ads/RemoteValues.h"
#include "game/settings/settingScript.h"
#include "game/state/LoadingManager.h"
#include "game/state/SceneNames.h"
#include "game/state/StoreLinks.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fl {

void UIManager::describe(Schema<UIManager>& s) {
    s.field("pauseMenu", &UIManager::pauseMenu)
        .field("loadingfadeIn", &UIManager::loadingfadeIn)
        .field("homeloadingfadeIn", &UIManager::homeloadingfadeIn)
        .field("timeText", &UIManager::timeText)
        .field("levelText", &UIManager::levelText)
        .field("totalEarningText", &UIManager::totalEarningText)
        .field("LevelTime", &UIManager::LevelTime)
        .field("comFailTextImage", &UIManager::comFailTextImage)
        .field("threeStarEarning", &UIManager::threeStarEarning)
        .field("twoStarEarning", &UIManager::twoStarEarning)
        .field("oneStarEarning", &UIManager::oneStarEarning)
        .field("controls", &UIManager::controls)
        .field("LightsOnBtn", &UIManager::LightsOnBtn)
        .field("rateUsBG", &UIManager::rateUsBG)
        .field("hitCounterText", &UIManager::hitCounterText)
        .field("developerPageAddress", &UIManager::developerPageAddress);
    // ShowBanner and Delaydead are also passed to invoke as strings, so these names have to stay
    // in step with those calls.
    s.op("PauseBtnFun", &UIManager::PauseBtnFun)
        .op("Resume", &UIManager::Resume)
        .op("Home", &UIManager::Home)
        .op("Restart", &UIManager::Restart)
        .op("Yes", &UIManager::Yes)
        .op("No", &UIManager::No)
        .op("LightsOnBtnFun", &UIManager::LightsOnBtnFun)
        .op("LightsOffBtnFun", &UIManager::LightsOffBtnFun)
        .op("RateUs", &UIManager::RateUs)
        .op("MoreGames", &UIManager::MoreGames)
        .op("WatchVideo", &UIManager::WatchVideo)
        .op("WatchVideo1000", &UIManager::WatchVideo1000)
        .op("RequestVideo", &UIManager::RequestVideo)
        .op("controlsOff", &UIManager::controlsOff)
        .op("ShowBanner", &UIManager::ShowBanner)
        .op("Delaydead", &UIManager::Delaydead);
}

// Levels count from 1, so the default 0 for a missing key matches no table entry and makes onStart
// set the HUD idle.
void UIManager::onCreate() {
    const int current = world().get<PrefStore>().getInt("CurrentLevel", 0);
    Log::info(std::to_string(current));
    levelNum = current;
    levelText->setText("LEVEL " + std::to_string(levelNum));
}

void UIManager::onStart() {
    world().get<Device>().setSleepTimeout(SleepTimeout::Never);
    invoke("ShowBanner", 2);
    if (auto* audio = world().service<AudioSystem>()) audio->listener().volume = 1;
    world().setTimeScale(1);
    instance = this;
    carhit = 15000;
    hitCounterText->setText("15000");
    // Signed, so level 0 gives -1 and is caught below instead of wrapping to a huge index. The
    // three earning tables are read at the same position and need to be as long as LevelTime.
    const auto index = static_cast<long long>(levelNum) - 1;
    if (index < 0 || index >= static_cast<long long>(LevelTime.size())) {
        idle_ = true; // the set-up has logged the level and leaves for the level selection
        return;
    }
    mytime = LevelTime.at(index);
    player = world().findWithTag("Player");
    truckLights = world().findWithTag("SirenLight");
}

// The label's own text is compared too, so a text written by someone else is replaced even when
// the value is unchanged. The text comes as a callable so that the string is built only when it is
// about to be written.
template <class F>
void UIManager::show(Label& label, long long value, long long& shownValue, std::string& shownText,
                     F text) {
    if (value == shownValue && label.text == shownText) return;
    shownText = text();
    shownValue = value;
    label.setText(shownText);
}

void UIManager::onLateFrame() {
    if (idle_) return;
    const int total = world().get<PrefStore>().getInt("TotalEarning", 0);
    show(*totalEarningText, total, shownTotal_, shownTotalText_,
         [&] { return std::to_string(total); });
    if (!isPause) {
        mytime -= time().deltaTime;
        // The clock shows whole seconds: its text changes once a second.
        const long long ms = std::llround(static_cast<double>(mytime) * 1000.0);
        // Rounded as SetTimeSpan rounds, so key and text change together: 59.9996 s gives 60000
        // ms, key 60 and the text 01:00.
        show(*timeText, ms / 1000, shownTime_, shownTimeText_, [&] { return SetTimeSpan(mytime); });
        if (mytime <= 0) fail("TimeUp");
        if (carhit <= 0) hitGameOver = true;
    }
    GameOverController();
    // Lowering the flag gives one delayed call per raise. The clock keeps running during the
    // delay, so time may run out before the wreck is reported.
    if (deadDely) {
        invoke("Delaydead", 4);
        deadDely = false;
    }
}

void UIManager::Delaydead() {
    fail("Wrecked");
}

// If Delaydead has raised gameOver and the clock reaches 0 before the outcome check, the reason
// stays Wrecked.
void UIManager::fail(const char* why) {
    if (!gameOver) failReason_ = why; // the first cause to end it is the one the player hears
    gameOver = true;
}

// Completion ranks above gameOver, and gameOver above hitGameOver, so a mission finished in the
// frame the clock runs out still counts as completed. While paused, raised flags stay up and are
// settled after Resume.
void UIManager::GameOverController() {
    if (isPause) return;
    PrefStore& prefs = world().get<PrefStore>();
    const size_t index = static_cast<size_t>(levelNum - 1);
    if (isGameCompleted) {
        int stars;
        // Both limits are inclusive, in seconds left: 50 gives three stars, 49.9 two, 20 two and
        // 19.9 one.
        if (mytime >= 50) {
            stars = 3;
            earning = threeStarEarning[index];
        } else if (mytime >= 20) {
            stars = 2;
            earning = twoStarEarning[index];
        } else {
            stars = 1;
            earning = oneStarEarning[index];
        }
        prefs.setInt("Stars", stars);
        prefs.setString("GameOver", "LevelCompleted");
        prefs.setInt("Earning", earning);
        prefs.setInt("Time", static_cast<int>(std::trunc(mytime)));
        isGameCompleted = false;
        world().get<SceneManager>().loadScene(scenes::Results);
    } else if (gameOver) {
        // The reason is empty when another behaviour raised the public gameOver flag itself
        // instead of going through fail; that counts as TimeUp.
        writeFailure("NotOver", failReason_.empty() ? "TimeUp" : failReason_.c_str());
        gameOver = false;
        world().get<SceneManager>().loadScene(scenes::Results);
    } else if (hitGameOver) {
        writeFailure("Over", "DamageUsedUp");
        hitGameOver = false;
        world().get<SceneManager>().loadScene(scenes::Results);
    }
}

// Time, Earning and Stars are the same fixed values for every failure, whatever the clock shows;
// only the reason and HitOver differ.
void UIManager::writeFailure(const char* hitOver, const char* why) {
    PrefStore& prefs = world().get<PrefStore>();
    // Beside the outcome keys, which tell a wreck from a countdown run out no more than the
    // results screen needs to say why.
    prefs.setString(kKeyFailReason, why);
    prefs.setString("GameOver", "Crash");
    prefs.setString("HitOver", hitOver);
    prefs.setInt("Time", 5);
    prefs.setInt("Earning", 600);
    prefs.setInt("Stars", 1);
}

// For example 75.4 gives 01:15, 3700 gives 01:40 because the full hour falls away, and -2.5 gives
// 00:-02.
std::string UIManager::SetTimeSpan(float time) {
    // A duration in whole milliseconds, halves away from zero; its components truncate towards
    // zero, so they carry the sign of a negative time.
    const long long ms = std::llround(static_cast<double>(time) * 1000.0);
    const long long minutes = ms / 60000 % 60;
    const long long seconds = ms / 1000 % 60;
    auto d2 = [](long long v) {
        char buf[24];
        // The sign is written apart from the digits, as it would otherwise use up one of the two
        // padded places: -2 becomes -02.
        std::snprintf(buf, sizeof buf, "%s%02lld", v < 0 ? "-" : "", std::llabs(v));
        return std::string(buf);
    };
    return d2(minutes) + ":" + d2(seconds);
}

void UIManager::PauseBtnFun() {
    RemoteValues& ads = *RemoteValues::Instance;
    ads.HideBanner();
    ads.ShowLoadingAd();
    ads.Show_Timer_Interstitial();
    pauseMenu->setActive(true);
    isPause = true;
    if (auto* audio = world().service<AudioSystem>()) audio->listener().pause = true;
    ads.ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
    // A tiny scale, not 0: ten real seconds advance scaled time by 0.001 s. The countdown does not
    // rely on it, since isPause already stops it.
    world().setTimeScale(kPausedTimeScale);
}

// Goes by the menu being visible, not by isPause. The alive test comes first because the reference
// may be unset or its object gone.
float UIManager::runningTimeScale() const {
    const bool menuOpen = pauseMenu.alive() && pauseMenu->activeInHierarchy();
    return menuOpen ? kPausedTimeScale : 1.0f;
}

void UIManager::Resume() {
    world().setTimeScale(1);
    RemoteValues& ads = *RemoteValues::Instance;
    ads.HideLoadingAd();
    ads.ShowBanner(AdSize::banner(), AdPosition::Top);
    settingScript::instance->saveButtonClicked();
    pauseMenu->setActive(false);
    isPause = false;
    if (auto* audio = world().service<AudioSystem>()) audio->listener().pause = false;
}

void UIManager::Home() {
    world().setTimeScale(1);
    RemoteValues::Instance->Show_Timer_Interstitial();
    RemoteValues::Instance->ShowLoadingAd();
    homeloadingfadeIn->setActive(true);
    LoadingManager::instance->LoadLevel(scenes::Garage,
                                        world().get<SceneManager>().activeSceneName());
}

void UIManager::Restart() {
    world().setTimeScale(1);
    // Overwrites a reward kind stored by WatchVideo or WatchVideo1000, so it is not carried into
    // the new run.
    world().get<PrefStore>().setString("R", "No");
    if (auto* audio = world().service<AudioSystem>()) audio->listener().pause = false;
    RemoteValues::Instance->Show_Timer_Interstitial();
    world().setTimeScale(1);
    settingScript::instance->saveButtonClicked();
    player->setActive(false);
    loadingfadeIn->setActive(true);
    RemoteValues::Instance->ShowLoadingAd();
    const std::string scene = world().get<SceneManager>().activeSceneName();
    LoadingManager::instance->LoadLevel(scene, scene);
}

void UIManager::Yes() {
    world().setTimeScale(1);
    homeloadingfadeIn->setActive(true);
}

void UIManager::No() {
    // The home prompt sits on the pause menu: saying no goes back to it, still paused.
    world().setTimeScale(runningTimeScale());
}

void UIManager::LightsOnBtnFun() {
    truckLights->setActive(true);
    LightsOnBtn->setActive(true);
}

void UIManager::LightsOffBtnFun() {
    truckLights->setActive(false);
    LightsOnBtn->setActive(false);
}

void UIManager::RateUs() {
    // The panel is the fallback for when rateUs returns false.
    if (!StoreLinks::rateUs(world())) rateUsBG->setActive(true);
}

void UIManager::MoreGames() {
    StoreLinks::openDeveloperPage(world(), developerPageAddress);
}

// Stores which reward is wanted without showing a video; RequestVideo does that. With no
// connection the stored kind stays as it was.
void UIManager::WatchVideo() {
    if (world().get<Device>().reachable()) world().get<PrefStore>().setString("R", "Single");
}

void UIManager::WatchVideo1000() {
    if (world().get<Device>().reachable()) world().get<PrefStore>().setString("R", "Single1000");
}

void UIManager::RequestVideo() {
    if (world().get<Device>().reachable()) RemoteValues::Instance->ShowRewardedVideo();
}

void UIManager::controlsOff() {
    for (const Ref<SceneObject>& c : controls) c->setActive(false);
}

void UIManager::ShowBanner() {
    RemoteValues::Instance->ShowBanner(AdSize::banner(), AdPosition::Top);
}

} // namespace fl
