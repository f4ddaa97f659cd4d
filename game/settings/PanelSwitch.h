#pragma once
#include "platform/core/World.h"

namespace fl {

// Shows and hides one panel from controls: the settings panel's open, close and save buttons
// bind to it, since a control calls operations of behaviours, never an object's active flag.
class PanelSwitch : public Behaviour {
  public:
    Ref<SceneObject> panel; // scene-set

    // The panel's active flag: on, off, or the other way round; its behaviours wake as usual.
    void Show();
    void Hide();
    void Toggle();

    static void describe(Schema<PanelSwitch>& s);
};

} // namespace fl
