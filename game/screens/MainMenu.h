#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

// The menu's housekeeping: prepares the store on the first run (privacy and star keys), answers
// the back key with the exit prompt, and opens the privacy panel.
class MainMenu : public Behaviour {
  public:
    Ref<SceneObject> exitdlg;
    Ref<SceneObject> privacyPanel;
    bool isExit = false; // the exit prompt is open
    std::string privacyAddress;

    // Runs before the level selection is first shown (the menu sits in the garage).
    void onStart() override;
    void onFrame() override;

    void ExitFun();
    void Yes();
    void No();
    void PrivacyActiveBtn();
    void PrivacySave();
    void PrivacyLink();

    static void describe(Schema<MainMenu>& s);
};

} // namespace fl
