/*
 * Switches the pause menu between two pages and keeps the header colours in step with the visible
 * page. Each click sets both pages and both headers, so the result does not depend on what was
 * shown before.
 */
#include "game/settings/settingGamePlay.h"

#include "platform/ui/Label.h"

namespace fl {

namespace {
// Label colours are kept as given and clamped when drawn, so (255, 255, 255, 255) is white.
constexpr glm::vec4 kActiveTab{0, 1, 0.2f, 1};
constexpr glm::vec4 kOtherTab{255, 255, 255, 255};
} // namespace

void settingGamePlay::describe(Schema<settingGamePlay>& s) {
    s.field("general_Button", &settingGamePlay::general_Button)
        .field("setting_Button", &settingGamePlay::setting_Button)
        .field("generalPanel", &settingGamePlay::generalPanel)
        .field("settingPanel", &settingGamePlay::settingPanel);
    s.op("generalButton_Clicked", &settingGamePlay::generalButton_Clicked)
        .op("settingButton_Clicked", &settingGamePlay::settingButton_Clicked)
        .op("SaveSettings_GamePlay", &settingGamePlay::SaveSettings_GamePlay)
        .op("defaultSettings_GamePlay", &settingGamePlay::defaultSettings_GamePlay);
}

Label& settingGamePlay::labelOf(SceneObject& header) {
    // A header carries its label itself or on a child (the caption over the tab's picture).
    if (Label* l = header.findInChildren<Label>(true)) return *l;
    // onCreate colours both headers, so a missing label shows up when the menu is created, not at
    // the first click.
    throw EngineError("tab header \"" + header.name() + "\" has no Label");
}

void settingGamePlay::colourTabs(bool generalActive) {
    labelOf(general_Button.get()).color = generalActive ? kActiveTab : kOtherTab;
    labelOf(setting_Button.get()).color = generalActive ? kOtherTab : kActiveTab;
}

void settingGamePlay::onCreate() {
    // A later menu does not replace a living `instance`, yet it still colours its own tabs.
    if (!instance.alive()) instance = this;
    // Sets only the colours; which page is open at first is left to the scene's active flags.
    colourTabs(true);
}

void settingGamePlay::generalButton_Clicked() {
    generalPanel->setActive(true);
    settingPanel->setActive(false);
    colourTabs(true);
}

void settingGamePlay::settingButton_Clicked() {
    generalPanel->setActive(false);
    settingPanel->setActive(true);
    colourTabs(false);
}

void settingGamePlay::SaveSettings_GamePlay() {
    // Stores nothing; writing the settings is the job of settingScript::saveButtonClicked.
    world().setTimeScale(1);
}

} // namespace fl
