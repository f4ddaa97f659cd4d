/*
 * Runs the screen that follows a mission. On start it reads the outcome from the preference store,
 * shows the matching panel, unlocks the next level, records stars and free-vehicle progress, and
 * pays the coins at once. The buttons then double the pay, ask for a rewarded video or leave for
 * another scene. Steps talk to each other through preference keys: "R" names the reward being
 * asked for, "CurrentLevel" and "UnLockLevel" hold the player's progress. DoDoubleReward relies on
 * pay_ and net, which are set on start.
 */
#include "game/mission/GameOver.h"

#include "ads/RemoteValues.h"
#include "game/mission/UIManager.h"
#include "game/state/Coins.h"
#include "game/state/LoadingManager.h"
#include "game/state/PrefKeys.h"
#include "game/state/PrefRange.h"
#include "game/state/SceneNames.h"
#include "game/state/StoreLinks.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace fl {

namespace {

// The free-vehicle progress: the fill shown for a count of first completions since the last
// grant, and whether this completion grants (any count past four does).
struct Progress {
    float fill;
    int nextCount;
    bool grant;
};

// Counts 0 to 3 fill the bar by a fifth each, so count 2 gives 0.6 and stores 3. Count 4, the
// fifth completion, fills it, grants and starts again at 0. A negative or larger stored count
// takes the same way out, which also keeps the index inside kFills.
Progress progressFor(int count) {
    static constexpr float kFills[] = {0.2f, 0.4f, 0.6f, 0.8f};
    if (count >= 0 && count < 4) return {kFills[count], count + 1, false};
    return {1.0f, 0, true};
}

constexpr int kLastLevel = PrefKeys::kLevels;
constexpr int kMaxInt = std::numeric_limits<int>::max();

// The level keys as this screen reads them: absent reads 0, a stored value lies in 1..20.
int level(const PrefStore& prefs, const char* key) {
    return prefInRange(prefs, key, 0, 1, kLastLevel);
}

} // namespace

// The stored outcome decides the panel and the unlocking, but the pay is worked out and added
// whatever the outcome was. An outcome other than "LevelCompleted" or "Crash" opens neither panel.
void GameOver::onStart() {
    instance = this;
    RemoteValues::Instance->HideBanner();
    RemoteValues::Instance->ShowLoadingAd();
    auto& device = world().get<Device>();
    device.setSleepTimeout(SleepTimeout::Never);
    world().setTimeScale(1);
    device.setCursorVisible(true);
    device.setCursorLocked(false);

    auto& prefs = world().get<PrefStore>();
    const std::string outcome = prefs.getString("GameOver");
    const int current = level(prefs, "CurrentLevel");     // read once: a bad value is one error
    if (Label* u = unlockedText.tryGet()) u->setText(""); // until a level is opened below
    if (outcome == "LevelCompleted") {
        nextButton->setActive(true);
        const int unlocked = level(prefs, "UnLockLevel");
        // The last level is tested first, so below this branch current is at most 19, and where a
        // level is opened unlocked is no higher than current. That keeps unlocked + 1 within the
        // 20 levels.
        if (current >= kLastLevel) {
            nextButton->setActive(false); // no next level, nothing to unlock
        } else if (current < unlocked) {
            GetAmbulancesData(); // an earlier level played again
        } else {
            // The newest open level was finished: with current and unlocked both 5, level 6 opens.
            // Only this branch moves the free-vehicle count, so replays cannot earn a vehicle.
            prefs.setInt("UnLockLevel", unlocked + 1);
            tellUnlocked(unlocked + 1);
            CheckAmbulanceFiller();
        }
        keepBestStars(prefs, current);
        levelComplete->setActive(true);
    } else if (outcome == "Crash") {
        // A run that ended with "HitOver" set to "Over" gets no crash panel; tell still words it
        // as damage used up.
        if (prefs.getString("HitOver") != "Over") crash->setActive(true);
        nextButton->setActive(false);
    }
    // Worked out in 64 bits: stored values at the 32-bit ends must not wrap round.
    const int64_t earning = prefInRange(prefs, "Earning", 0, 0, kMaxInt);
    const int64_t seconds = prefInRange(prefs, "Time", 0, 0, kMaxInt);
    tell(prefs, outcome, current, static_cast<int>(seconds));
    // Five coins for each second left on top of the earnings: 300 earned with 40 s left pays 500.
    // The sum is capped at the largest int before it is narrowed.
    pay_ = static_cast<int>(std::min<int64_t>(earning + 5 * seconds, kMaxInt));
    // The float copy is for the sliders and may round above 16,777,216; coins are paid from the
    // exact pay_.
    net = static_cast<float>(pay_);
    ShowCountingAnimation();
    // The coins are the player's at once; only the bars count up.
    addCoins(prefs, pay_);
}

// Both labels are optional and filled independently. The failure reasons are tried in order:
// used-up damage wins over a wrecked vehicle, and a reason that matches neither reads as time up.
// `left` is in seconds and is shown only for a completed level.
void GameOver::tell(const PrefStore& prefs, const std::string& outcome, int current, int left) {
    if (Label* t = titleText.tryGet())
        t->setText(outcome == "LevelCompleted" ? "MISSION COMPLETE" : "MISSION FAILED");
    Label* d = detailText.tryGet();
    if (!d) return;
    std::string text = "Level " + std::to_string(current);
    if (outcome == "LevelCompleted") {
        text += " · " + UIManager::SetTimeSpan(static_cast<float>(left)) + " left";
    } else if (prefs.getString("HitOver") == "Over" ||
               prefs.getString(UIManager::kKeyFailReason) == "DamageUsedUp") {
        text += " · Damage used up";
    } else if (prefs.getString(UIManager::kKeyFailReason) == "Wrecked") {
        text += " · Vehicle wrecked";
    } else {
        text += " · Time up";
    }
    d->setText(text);
}

void GameOver::tellUnlocked(int level) {
    if (Label* u = unlockedText.tryGet())
        u->setText("Level " + std::to_string(level) + " unlocked");
}

// The level buttons show the best a level was ever finished with: star value stars - 1 under
// "LevelStar" and the level's index, never lowered by a worse run.
void GameOver::keepBestStars(PrefStore& prefs, int current) {
    // An absent "CurrentLevel" reads 0 and would give the star key an index of -1.
    if (current < 1) return;
    // "Stars" is checked (and a bad value reported) by the stars' reveal; here it only counts.
    const int value = std::clamp(prefs.getInt("Stars", 1), 1, 3) - 1;
    const std::string key = PrefKeys::levelStar(current - 1);
    // The fallback of -1 lies below the lowest star value, so a first finish with one star (value
    // 0) is still written. A later run with three stars gives 2 and replaces it.
    if (value > prefInRange(prefs, key, -1, -1, 2)) prefs.setInt(key, value);
}

// Both bars are set to their range and emptied before their tweens start. The second bar's longer
// delay makes it count after the first. Nothing is paid here, so cutting the animation short loses
// no coins.
void GameOver::ShowCountingAnimation() {
    auto& tweens = world().get<Tweens>();
    Slider& bar = rewardSlider.get();
    bar.setMinValue(0);
    bar.setMaxValue(net);
    bar.setValue(0);
    tweens.valueTo(bar, net, 1).delay(1);
    Slider& doubled = doubleRewardSlider.get();
    doubled.setMinValue(0);
    doubled.setMaxValue(2 * net);
    doubled.setValue(0);
    tweens.valueTo(doubled, 2 * net, 1).delay(2);
}

// onStart has already paid pay_ once, so adding it once more makes the total double. The first bar
// is given the doubled range and counts again from 0, then the doubling button gives way to the
// normal ones.
void GameOver::DoDoubleReward() {
    Slider& bar = rewardSlider.get();
    bar.setMinValue(0);
    bar.setMaxValue(2 * net);
    bar.setValue(0);
    world().get<Tweens>().valueTo(bar, 2 * net, 1).delay(1);
    addCoins(world().get<PrefStore>(), pay_);
    OnClickNoThanks();
}

// Turns the failed screen into one the player can go on from: the next button is usable and the
// crash panel gone. The level is opened under the same condition as a real completion, but no
// stars are stored and the free-vehicle count stays as it is.
void GameOver::DoSkipMission() {
    nextButton->get<Button>().setInteractable(true);
    nextButton->setActive(true);
    crash->setActive(false);
    auto& prefs = world().get<PrefStore>();
    const int current = level(prefs, "CurrentLevel");
    const int unlocked = level(prefs, "UnLockLevel");
    if (current >= unlocked && current < kLastLevel) {
        prefs.setInt("UnLockLevel", unlocked + 1);
        tellUnlocked(unlocked + 1);
    }
}

// Moves the free-vehicle bar on by one completion and, when it is full, grants the first vehicle
// of 2 to 9 not yet owned. Owning vehicle 10 hides the bar and leaves the count alone.
void GameOver::CheckAmbulanceFiller() {
    auto& prefs = world().get<PrefStore>();
    if (prefs.getInt(PrefKeys::vehicle(10)) == 1) {
        renderBg->object().setActive(false);
        return;
    }
    Log::info("Repeat Index");
    const Progress p = progressFor(prefs.getInt("repeatcom"));
    world().get<Tweens>().fillTo(renderFiller.get(), p.fill, 1);
    // Saved before the search below, so the count goes on even when no vehicle is left to grant.
    prefs.setInt("repeatcom", p.nextCount);

    // The loop stops at the first gap: with 2 and 3 owned, n is 4. Sprites and "activecheck" count
    // from 0, hence index 3 for vehicle 4.
    int n = 0;
    for (int k = 2; k <= 9 && n == 0; ++k)
        if (prefs.getInt(PrefKeys::vehicle(k)) != 1) n = k;
    if (n == 0) return; // every vehicle that can be granted is owned
    renderBg->setSprite(ambulancesSprites[n - 1]);
    unlockPanalRender->setSprite(ambulancesSprites[n - 1]);
    if (!p.grant) return;
    RemoteValues::Instance->HideLoadingAd();
    // The vehicle is stored as owned now, not when the panel opens, so leaving during the delay
    // does not lose it.
    prefs.setInt(PrefKeys::vehicle(n), 1);
    prefs.setInt("activecheck", n - 1); // the garage shows it first
    // The delayed call finds its method by this string, which must match the name registered in
    // describe.
    invoke("ShowUnlockPanal", 2);
}

// For a replayed level: shows the progress but writes nothing, neither the count nor a vehicle.
void GameOver::GetAmbulancesData() {
    auto& prefs = world().get<PrefStore>();
    if (prefs.getInt(PrefKeys::vehicle(10)) == 1) {
        renderBg->object().setActive(false);
        return;
    }
    world().get<Tweens>().fillTo(renderFiller.get(), progressFor(prefs.getInt("repeatcom")).fill,
                                 1);
}

void GameOver::ShowUnlockPanal() {
    unlockPanal->setActive(true);
}

void GameOver::requestExitAds() {
    RemoteValues::Instance->Show_Timer_Interstitial();
    RemoteValues::Instance->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
    RemoteValues::Instance->ShowLoadingAd();
}

// The overlay is switched on before the load is asked for, and the current scene's name goes along
// with the target. Callers must store their preferences first.
void GameOver::leave(const char* scene, SceneObject& overlay) {
    overlay.setActive(true);
    LoadingManager::instance->LoadLevel(scene, world().sceneName());
}

// Finishing level 7 stores 8 and loads the mission scene again; from level 20 there is nothing to
// go on to, so the garage opens instead.
void GameOver::NextBtnFun() {
    requestExitAds();
    auto& prefs = world().get<PrefStore>();
    const int current = level(prefs, "CurrentLevel");
    if (current < kLastLevel) {
        prefs.setInt("CurrentLevel", current + 1);
        leave(scenes::Mission, loading1.get());
    } else {
        leave(scenes::Garage, loading2.get());
    }
}

// "CurrentLevel" is left alone, so the same level is played again. "R" is set to "No", which drops
// a reward still named there. The audio service may be absent, hence the pointer test before its
// pause is lifted.
void GameOver::RestartBtnFun() {
    requestExitAds();
    if (auto* audio = world().service<AudioSystem>()) audio->listener().pause = false;
    world().get<PrefStore>().setString("R", "No");
    leave(scenes::Mission, loading1.get());
}

void GameOver::HomeBtnFun() {
    world().setTimeScale(1);
    requestExitAds();
    leave(scenes::Garage, loading2.get());
}

bool GameOver::reachable() const {
    return world().get<Device>().reachable();
}

// Without a connection nothing happens and "R" keeps its old value, so no reward is asked for.
void GameOver::DoubleRewardFunction() {
    if (!reachable()) return;
    RemoteValues::Instance->ShowRewardedVideo();
    world().get<PrefStore>().setString("R", "ComDoubleReward");
}

void GameOver::OnClickNoThanks() {
    doubleRewardBtn->setActive(false);
    gameOverBtns->setActive(true);
}

// Only names the reward in "R"; no video is started here. WatchVideo1000 and DoubleEarning work
// the same way, and RequestVideo is the counterpart that shows a video without touching "R".
void GameOver::SkipMissionFunction() {
    if (reachable()) world().get<PrefStore>().setString("R", "SkipMission");
}

void GameOver::WatchVideo() {
    if (!reachable()) return;
    RemoteValues::Instance->ShowRewardedVideo();
    world().get<PrefStore>().setString("R", "Single");
}

void GameOver::WatchVideo1000() {
    if (reachable()) world().get<PrefStore>().setString("R", "Single1000");
}

void GameOver::DoubleEarning() {
    if (reachable()) world().get<PrefStore>().setString("R", "CompDouble");
}

void GameOver::RequestVideo() {
    if (reachable()) RemoteValues::Instance->ShowRewardedVideo();
}

// Leaves for the garage even when offline, since only the video depends on the connection.
void GameOver::OnClickClaimNow() {
    // The vehicle was granted before the panel opened; the video only pays what "R" holds.
    if (reachable()) RemoteValues::Instance->ShowRewardedVideo();
    world().setTimeScale(1);
    world().get<PrefStore>().setInt("ShowStartCutScene", 1);
    leave(scenes::Garage, loading1.get());
}

// Goes home through the delayed HomeBtnFun, so the exit ads and the garage load come with it. The
// cutscene flag is written at once and is in place before the scene changes.
void GameOver::OnClickNoThanksAmbulance() {
    world().get<PrefStore>().setInt("ShowStartCutScene", 1);
    invoke("HomeBtnFun", 1);
}

// The cast drops the fraction, so a bar passing 249.7 shows 249 while it counts up.
void GameOver::OnChangeTotalRewardVal() {
    netEarningText->setText(std::to_string(static_cast<int>(rewardSlider->value)));
}

void GameOver::OnChangeDoubleRewardVal() {
    doubleRewardText->setText(std::to_string(static_cast<int>(doubleRewardSlider->value)));
}

void GameOver::RateUsAwi() {
    StoreLinks::rateUs(world());
}

void GameOver::RateUsMy() {
    StoreLinks::openStorePage(world());
}

void GameOver::MoreGames() {
    StoreLinks::openDeveloperPage(world(), developerPageAddress);
}

void GameOver::PrivacyLink() {
    world().get<Device>().openAddress(privacyAddress);
}

// These strings tie scene data to the members, so renaming one breaks whatever refers to it.
void GameOver::describe(Schema<GameOver>& s) {
    s.field("crash", &GameOver::crash)
        .field("levelComplete", &GameOver::levelComplete)
        .field("loading1", &GameOver::loading1)
        .field("loading2", &GameOver::loading2)
        .field("nextButton", &GameOver::nextButton)
        .field("netEarningText", &GameOver::netEarningText)
        .field("doubleRewardBtn", &GameOver::doubleRewardBtn)
        .field("gameOverBtns", &GameOver::gameOverBtns)
        .field("doubleRewardText", &GameOver::doubleRewardText)
        .field("rewardSlider", &GameOver::rewardSlider)
        .field("doubleRewardSlider", &GameOver::doubleRewardSlider)
        .field("renderBg", &GameOver::renderBg)
        .field("renderFiller", &GameOver::renderFiller)
        .field("unlockPanalRender", &GameOver::unlockPanalRender)
        .field("unlockPanal", &GameOver::unlockPanal)
        .field("titleText", &GameOver::titleText)
        .field("detailText", &GameOver::detailText)
        .field("unlockedText", &GameOver::unlockedText)
        .field("ambulancesSprites", &GameOver::ambulancesSprites)
        .field("developerPageAddress", &GameOver::developerPageAddress)
        .field("privacyAddress", &GameOver::privacyAddress);
    // invoke also looks methods up by these names: "HomeBtnFun" and "ShowUnlockPanal" are called
    // that way above and must stay registered.
    s.op("NextBtnFun", &GameOver::NextBtnFun)
        .op("RestartBtnFun", &GameOver::RestartBtnFun)
        .op("HomeBtnFun", &GameOver::HomeBtnFun)
        .op("DoubleRewardFunction", &GameOver::DoubleRewardFunction)
        .op("OnClickNoThanks", &GameOver::OnClickNoThanks)
        .op("SkipMissionFunction", &GameOver::SkipMissionFunction)
        .op("WatchVideo", &GameOver::WatchVideo)
        .op("WatchVideo1000", &GameOver::WatchVideo1000)
        .op("DoubleEarning", &GameOver::DoubleEarning)
        .op("RequestVideo", &GameOver::RequestVideo)
        .op("OnClickClaimNow", &GameOver::OnClickClaimNow)
        .op("OnClickNoThanksAmbulance", &GameOver::OnClickNoThanksAmbulance)
        .op("OnChangeTotalRewardVal", &GameOver::OnChangeTotalRewardVal)
        .op("OnChangeDoubleRewardVal", &GameOver::OnChangeDoubleRewardVal)
        .op("RateUsAwi", &GameOver::RateUsAwi)
        .op("RateUsMy", &GameOver::RateUsMy)
        .op("MoreGames", &GameOver::MoreGames)
        .op("PrivacyLink", &GameOver::PrivacyLink)
        .op("ShowUnlockPanal", &GameOver::ShowUnlockPanal); // a delayed call
}

} // namespace fl
