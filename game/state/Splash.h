#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

// The first scene: on the very first launch it shows the privacy panel; afterwards, or once the
// panel is accepted, it moves on to the garage a second later.
class Splash : public Behaviour {
  public:
    Ref<SceneObject> privacyPanal;
    std::string privacyAddress; // the privacy-policy page

    void onStart() override;
    void StartGame();
    void StartG();
    void OnClickPrivacyPolicy();

    static void describe(Schema<Splash>& s);
};

} // namespace fl
