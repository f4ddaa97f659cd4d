/*
 * Runs the garage screen, where the player pages through vehicles, buys or unlocks one and goes on
 * to the level selection. activeObjectIdx is the shared centre: it counts from 0, indexes the
 * model, detail and price lists, and belongs to the ownership key numbered one higher. Ownership
 * and coins live in the preference store, while isLocked_Player is the screen's copy of the lock,
 * set by checkLock and markOwned and shown by onFrame. Video rewards leave through the "R" key and
 * come back later through OnVideoUnlockFunction or UpdateText, called by the reward dispatcher.
 */
#include "game/screens/RobotSelection.h"

#include "ads/RemoteValues.h"
#include "game/state/Coins.h"
#include "game/state/LoadingManager.h"
#include "game/state/PrefKeys.h"
#include "game/state/PrefRange.h"
#include "game/state/SceneNames.h"
#include "game/state/StoreLinks.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace fl {

namespace {
// How long the cutscene stage stays on before StopCutScene brings the garage back.
constexpr float kCutsceneSeconds = 7.6f;
}

// Restores the vehicle chosen last and resets time scale, volume and pause, which are not this
// screen's own and may still hold what another scene set.
void RobotSelection::onStart() {
    instance = this;
    RemoteValues::Instance->HideBanner();
    RemoteValues::Instance->HideLoadingAd();
    auto& prefs = world().get<PrefStore>();
    activeObjectIdx = prefInRange(prefs, "activecheck", 0, 0, std::max(0, playerList.count() - 1));
    playerList[activeObjectIdx]->setActive(true);
    playerDetails[activeObjectIdx]->setActive(true);
    world().setTimeScale(1);
    if (auto* audio = world().service<AudioSystem>()) {
        audio->listener().volume = 1;
        audio->listener().pause = false;
    }
    world().get<Device>().setSleepTimeout(SleepTimeout::Never);
    isLocked_Player = false;
    prefs.setInt("FirstTime", 1);
    // The first vehicle is always owned. This has to be written before checkLock, which would
    // otherwise show it as locked on a fresh store when it is the one selected.
    prefs.setInt(PrefKeys::vehicle(1), 1);
    setArrows();
    checkLock();
    UpdateText();
    // The request is used up at once, so the cutscene plays for one visit. cutscenePending_ covers
    // the half second before the stage is switched on, during which the daily-reward panel must
    // already hold back.
    if (prefs.getInt("ShowStartCutScene") == 1) {
        prefs.setInt("ShowStartCutScene", 0);
        cutscenePending_ = true;
        invoke("ShowStartCutScene", 0.5f);
    }
    ShowBanner();
}

// Both controls follow isLocked_Player each frame, so the other methods need to change only the
// flag.
void RobotSelection::onFrame() {
    selectButton->setActive(!isLocked_Player);
    lockImage->setActive(isLocked_Player);
}

// Disables the arrow at either end. LeftFun and RightFun do no range check themselves and depend
// on this: with ten vehicles, the right arrow is off at index 9.
void RobotSelection::setArrows() {
    leftButton_P->setInteractable(activeObjectIdx != 0);
    rightButton_P->setInteractable(activeObjectIdx != playerList.count() - 1);
}

// Changes the screen alone; the ownership key must be written by the caller, or the next checkLock
// locks the vehicle again.
void RobotSelection::markOwned() {
    isLocked_Player = false;
    player_buyWithDollerButton->setActive(false);
    ownedText->setActive(true);
}

void RobotSelection::checkLock() {
    auto& prefs = world().get<PrefStore>();
    if (prefs.getInt(PrefKeys::vehicle(activeObjectIdx + 1)) != 0) {
        markOwned();
        return;
    }
    isLocked_Player = true;
    player_buyWithDollerButton->setActive(true);
    playerPriceText->setText(std::to_string(playerPrice[activeObjectIdx]));
    ownedText->setActive(false);
}

// Expects an index within the lists. activeObjectIdx is set first because the switching, checkLock
// and setArrows below all read it; every model and panel is turned off before the chosen pair is
// turned on, so the one shown before needs no tracking.
void RobotSelection::show(int index) {
    showBuyRefused(0); // it was about the vehicle paged away from
    activeObjectIdx = index;
    for (auto& model : playerList) model->setActive(false);
    for (auto& panel : playerDetails) panel->setActive(false);
    playerList[activeObjectIdx]->setActive(true);
    playerDetails[activeObjectIdx]->setActive(true);
    checkLock();
    setArrows();
}

void RobotSelection::LeftFun() {
    show(activeObjectIdx - 1);
}

void RobotSelection::RightFun() {
    show(activeObjectIdx + 1);
}

// Buys the vehicle on show with coins. The dialogue closes whatever the outcome, and a refusal
// changes neither coins nor ownership: with a price of 5000 and 4200 coins, the label reports 800
// missing. A total equal to the price is enough.
void RobotSelection::Buy_Player() {
    unloockDialogue_Player->setActive(false);
    auto& prefs = world().get<PrefStore>();
    // Owned by its key, not by what the screen last showed: another writer may have granted it.
    // The screen then catches up, so the lock and the buy control go.
    if (prefs.getInt(PrefKeys::vehicle(activeObjectIdx + 1)) != 0) {
        checkLock();
        return;
    }
    const int price = playerPrice[activeObjectIdx];
    const int total = prefs.getInt("TotalEarning");
    if (total < price) {
        showBuyRefused(price - total);
        return;
    }
    showBuyRefused(0);
    prefs.setInt(PrefKeys::vehicle(activeObjectIdx + 1), 1);
    markOwned();
    // Widened before the minus sign, so the negation cannot overflow.
    addCoins(prefs, -int64_t(price));
    UpdateText(); // both coin labels, so neither shows the old total
    ShowStartCutScene();
}

// The label is optional, and without it a refusal is silent. Passing 0 hides the message, which is
// how show and a successful purchase clear an earlier one.
void RobotSelection::showBuyRefused(int missing) {
    Label* text = buyRefusedText.tryGet();
    if (!text) return;
    text->object().setActive(missing > 0);
    if (missing > 0) text->setText("Not enough coins: " + std::to_string(missing) + " more needed");
}

// True from the moment a cutscene is scheduled until its stage is switched off. DailyReward polls
// this each frame before opening by itself.
bool RobotSelection::cutscenePlaying() const {
    return cutscenePending_ || (startCutScene.alive() && startCutScene->activeSelf());
}

// Reached directly after a purchase and through the delayed call from onStart. The pending flag is
// dropped and the stage switched on within the same call, so a frame check of cutscenePlaying sees
// no gap between them.
void RobotSelection::ShowStartCutScene() {
    cutscenePending_ = false;
    geragePanal->setActive(false);
    cam->setActive(false);
    startCutScene->setActive(true);
    invoke("StopCutScene", kCutsceneSeconds);
}

void RobotSelection::StopCutScene() {
    geragePanal->setActive(true);
    startCutScene->setActive(false);
    cam->setActive(true);
}

void RobotSelection::WatchAdDialogue() {
    unlockdialoguePriceText->setText(std::to_string(playerPrice[activeObjectIdx]));
    unloockDialogue_Player->setActive(true);
}

void RobotSelection::UnlockNo() {
    unloockDialogue_Player->setActive(false);
}

// Asks for a video in place of the price. Offline it returns early and leaves the dialogue open;
// otherwise the dialogue closes at once, and the unlock follows only when the reward is reported.
void RobotSelection::BuyWatchVideo() {
    // The video unlocks the vehicle on show once it has paid ("UnlockCar").
    if (!world().get<Device>().reachable()) return;
    world().get<PrefStore>().setString("R", "UnlockCar");
    RemoteValues::Instance->ShowRewardedVideo();
    unloockDialogue_Player->setActive(false);
}

void RobotSelection::OnVideoUnlockFunction() {
    world().get<PrefStore>().setInt(PrefKeys::vehicle(activeObjectIdx + 1), 1);
    markOwned();
}

// Stores the choice in both countings: index 4 is saved as "Vehicle" 5 and "activecheck" 4, the
// latter being what onStart reads on the next visit. A locked vehicle goes no further.
void RobotSelection::Play() {
    if (isLocked_Player) return;
    auto& prefs = world().get<PrefStore>();
    prefs.setInt("Vehicle", activeObjectIdx + 1);
    prefs.setInt("activecheck", activeObjectIdx);
    RemoteValues::Instance->Show_Timer_Interstitial();
    RemoteValues::Instance->ShowLoadingAd();
    loadingFadeIn->setActive(true);
    LoadingManager::instance->LoadLevel(scenes::LevelSelection, world().sceneName());
}

// The "Single" kind makes GiveReward pay 500 coins, after which the dispatcher calls UpdateText.
void RobotSelection::WatchVideo() {
    if (!world().get<Device>().reachable()) return;
    world().get<PrefStore>().setString("R", "Single");
    RemoteValues::Instance->ShowRewardedVideo();
}

// Adds 100 coins straight away with no video. It does not touch the "FreeCash" preference key,
// which marks a video reward as still to be paid.
void RobotSelection::FreeCash() {
    addCoins(world().get<PrefStore>(), 100);
    UpdateText();
}

// Reads the total from the store, so it has to run after the coins have been changed.
void RobotSelection::UpdateText() {
    const std::string total = std::to_string(world().get<PrefStore>().getInt("TotalEarning"));
    totalEarningText->setText(total);
    totalEarningText1->setText(total);
}

void RobotSelection::ShowBanner() {
    RemoteValues::Instance->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
}

void RobotSelection::HideBanner() {
    RemoteValues::Instance->HideBanner();
}

void RobotSelection::LoadNextLevel() {
    loadingFadeIn->setActive(true);
}

void RobotSelection::BackFun() {
    loadingFadeIn->setActive(true);
}

void RobotSelection::RateUs() {
    StoreLinks::rateUs(world());
}

void RobotSelection::MoreGames() {
    StoreLinks::openDeveloperPage(world(), developerPageAddress);
}

void RobotSelection::describe(Schema<RobotSelection>& s) {
    s.field("startCutScene", &RobotSelection::startCutScene)
        .field("cam", &RobotSelection::cam)
        .field("geragePanal", &RobotSelection::geragePanal)
        .field("selectButton", &RobotSelection::selectButton)
        .field("player_buyWithDollerButton", &RobotSelection::player_buyWithDollerButton)
        .field("loadingFadeIn", &RobotSelection::loadingFadeIn)
        .field("unloockDialogue_Player", &RobotSelection::unloockDialogue_Player)
        .field("rightButton_P", &RobotSelection::rightButton_P)
        .field("leftButton_P", &RobotSelection::leftButton_P)
        .field("playerList", &RobotSelection::playerList)
        .field("playerDetails", &RobotSelection::playerDetails)
        .field("playerPrice", &RobotSelection::playerPrice)
        .field("playerPriceText", &RobotSelection::playerPriceText)
        .field("totalEarningText", &RobotSelection::totalEarningText)
        .field("totalEarningText1", &RobotSelection::totalEarningText1)
        .field("unlockdialoguePriceText", &RobotSelection::unlockdialoguePriceText)
        .field("ownedText", &RobotSelection::ownedText)
        .field("lockImage", &RobotSelection::lockImage)
        .field("buyRefusedText", &RobotSelection::buyRefusedText)
        .field("developerPageAddress", &RobotSelection::developerPageAddress);
    // The names "ShowStartCutScene" and "StopCutScene" are also passed as strings to invoke, so
    // renaming either means changing both places.
    s.op("LeftFun", &RobotSelection::LeftFun)
        .op("RightFun", &RobotSelection::RightFun)
        .op("Buy_Player", &RobotSelection::Buy_Player)
        .op("WatchAdDialogue", &RobotSelection::WatchAdDialogue)
        .op("UnlockNo", &RobotSelection::UnlockNo)
        .op("BuyWatchVideo", &RobotSelection::BuyWatchVideo)
        .op("Play", &RobotSelection::Play)
        .op("WatchVideo", &RobotSelection::WatchVideo)
        .op("FreeCash", &RobotSelection::FreeCash)
        .op("UpdateText", &RobotSelection::UpdateText)
        .op("ShowBanner", &RobotSelection::ShowBanner)
        .op("HideBanner", &RobotSelection::HideBanner)
        .op("LoadNextLevel", &RobotSelection::LoadNextLevel)
        .op("BackFun", &RobotSelection::BackFun)
        .op("RateUs", &RobotSelection::RateUs)
        .op("MoreGames", &RobotSelection::MoreGames)
        .op("ShowStartCutScene", &RobotSelection::ShowStartCutScene) // delayed calls
        .op("StopCutScene", &RobotSelection::StopCutScene);
}

} // namespace fl
