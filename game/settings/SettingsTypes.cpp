/*
 * Gives the settings behaviours the names scene files use, so it has to run before a scene with
 * one of them is loaded.
 */
#include "game/settings/SettingsTypes.h"

#include "game/settings/PanelSwitch.h"
#include "game/settings/SoundManager.h"
#include "game/settings/settingGamePlay.h"
#include "game/settings/settingScript.h"

namespace fl {

void registerSettingsTypes() {
    auto& r = ClassRegistry::instance();
    r.add<SoundManager>("SoundManager");
    r.add<settingScript>("settingScript");
    r.add<settingGamePlay>("settingGamePlay");
    r.add<PanelSwitch>("PanelSwitch");
}

} // namespace fl
