#pragma once
#include "platform/core/World.h"

namespace fl {

// A 15 s intro over the start of a level: the HUD is held from 0.1 s, the description panel
// shows at 5 s, and at the end (or on skip) the gameplay objects come back.
class cutscene : public Behaviour {
  public:
    List<Ref<SceneObject>> gameThings;
    List<Ref<SceneObject>> cutSceneThings;
    Ref<SceneObject> Discription;

    void onStart() override;
    Sequence Intro();
    void SkipButton();
    void awi();                // delayed call
    void DiscriptionPanelOn(); // delayed call

    static void describe(Schema<cutscene>& s);

  private:
    void end();
};

} // namespace fl
