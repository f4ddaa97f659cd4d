/*
 * Sets the world and the store to a known state when the menu starts, then keeps the exit prompt
 * and its flag in step. The prompt is changed by the back key, ExitFun and No; each sets the panel
 * and isExit together, since the next back key press decides from the flag alone.
 */
#include "game/screens/MainMenu.h"

#include "ads/RemoteValues.h"
#include "game/state/PrefKeys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"

namespace fl {

void MainMenu::onStart() {
    // Time scale, listener pause and cursor belong to the world and the device, not to this menu,
    // so values left by earlier play are undone here.
    world().setTimeScale(1);
    if (auto* audio = world().service<AudioSystem>()) audio->listener().pause = false;
    auto& device = world().get<Device>();
    device.setCursorVisible(true);
    device.setCursorLocked(false);
    auto& prefs = world().get<PrefStore>();
    // "Privacy" stands for all three keys: once it exists none is written again, so consent saved
    // as 1 survives later starts.
    if (!prefs.hasKey("Privacy")) {
        prefs.setInt("Privacy", 0);
        prefs.setInt("GamePlayHandPref", 0);
        prefs.setInt("PrivacyHandPref", 0);
    }
    // Unplayed levels show no star (an absent key would read 0: one star).
    if (!prefs.hasKey(PrefKeys::levelStar(0)))
        for (int i = 0; i < PrefKeys::kLevelStars; ++i) prefs.setInt(PrefKeys::levelStar(i), -1);
}

void MainMenu::onFrame() {
    if (!world().get<Input>().keyDown(Key::Escape)) return;
    // The back key leaves the loading ad as it is; the flag follows the prompt it has shown.
    const bool open = !isExit;
    exitdlg->setActive(open);
    isExit = open;
}

void MainMenu::ExitFun() {
    RemoteValues::Instance->ShowLoadingAd();
    exitdlg->setActive(true);
    isExit = true;
}

void MainMenu::Yes() {
    world().get<Device>().quit();
}

void MainMenu::No() {
    // Takes down the ad that ExitFun put up.
    RemoteValues::Instance->HideLoadingAd();
    exitdlg->setActive(false);
    isExit = false;
}

void MainMenu::PrivacyActiveBtn() {
    privacyPanel->setActive(true);
}

void MainMenu::PrivacySave() {
    world().get<PrefStore>().setInt("Privacy", 1);
    privacyPanel->setActive(false);
}

void MainMenu::PrivacyLink() {
    world().get<Device>().openAddress(privacyAddress);
}

void MainMenu::describe(Schema<MainMenu>& s) {
    s.field("exitdlg", &MainMenu::exitdlg)
        .field("privacyPanel", &MainMenu::privacyPanel)
        .field("privacyAddress", &MainMenu::privacyAddress);
    s.op("ExitFun", &MainMenu::ExitFun)
        .op("Yes", &MainMenu::Yes)
        .op("No", &MainMenu::No)
        .op("PrivacyActiveBtn", &MainMenu::PrivacyActiveBtn)
        .op("PrivacySave", &MainMenu::PrivacySave)
        .op("PrivacyLink", &MainMenu::PrivacyLink);
}

} // namespace fl
