#pragma once
#include "platform/core/World.h"

namespace fl {

// First-run switch: the cutscene set on the very first visit, the game set afterwards.
class gamestarter : public Behaviour {
  public:
    List<Ref<SceneObject>> gameThings;
    List<Ref<SceneObject>> cutSceneThings;

    void onStart() override;

    static void describe(Schema<gamestarter>& s);
};

} // namespace fl
