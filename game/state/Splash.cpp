/*
 * Chooses by the presence of one stored key between showing the privacy panel and going straight
 * on to the garage.
 */
#include "game/state/Splash.h"

#include "game/state/SceneNames.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"

namespace fl {

void Splash::onStart() {
    auto& prefs = world().get<PrefStore>();
    // Only the key's presence counts, not its value.
    if (prefs.hasKey("FirstStart")) {
        StartGame();
        return;
    }
    // Written before the panel shows, so quitting at the panel still counts as the first launch.
    prefs.setInt("FirstStart", 1);
    privacyPanal->setActive(true);
}

void Splash::StartGame() {
    // The delayed call goes by name, so renaming StartG means changing this string and the entry
    // in describe as well.
    invoke("StartG", 1.0f);
}

void Splash::StartG() {
    world().get<SceneManager>().loadSceneAsync(scenes::Garage);
}

void Splash::OnClickPrivacyPolicy() {
    world().get<Device>().openAddress(privacyAddress);
}

void Splash::describe(Schema<Splash>& s) {
    s.field("privacyPanal", &Splash::privacyPanal).field("privacyAddress", &Splash::privacyAddress);
    s.op("StartGame", &Splash::StartGame)
        .op("StartG", &Splash::StartG)
        .op("OnClickPrivacyPolicy", &Splash::OnClickPrivacyPolicy);
}

} // namespace fl
