#pragma once
#include "platform/core/World.h"

namespace fl {

class Label;

// The two tabs of the mission's pause menu: "general" and "settings". The active tab's header
// label is green, the other's white.
class settingGamePlay : public Behaviour {
  public:
    static inline Ref<settingGamePlay> instance;

    Ref<SceneObject> general_Button; // tab headers, each with a text label
    Ref<SceneObject> setting_Button;
    Ref<SceneObject> generalPanel; // tab pages
    Ref<SceneObject> settingPanel;

    // The first of a scene becomes `instance`; the general tab's header starts green.
    void onCreate() override;

    // The tab headers: show their page, hide the other, and turn their header green.
    void generalButton_Clicked();
    void settingButton_Clicked();
    // Leaving the pause menu's settings: time runs again.
    void SaveSettings_GamePlay();
    // Nothing to apply: the panel applies the stored settings itself.
    void defaultSettings_GamePlay() {}

    static void describe(Schema<settingGamePlay>& s);

  private:
    static Label& labelOf(SceneObject& header);
    void colourTabs(bool generalActive);
};

} // namespace fl
