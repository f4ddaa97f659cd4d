#pragma once
#include "platform/core/World.h"

namespace fl {

// The results screen's star reveal: the mission's stars appear one by one, `delay` seconds
// apart, the first one `delay` seconds after the screen starts.
class resultstars : public Behaviour {
  public:
    List<Ref<SceneObject>> starFX; // first to third
    int ea = 0;                    // stars to show
    int currentEa = 0;             // stars shown so far
    float delay = 0;
    float currentDelay = 0;
    bool isEnd = false;

    // "Stars" holds the last mission's star count.
    void onStart() override;
    void onFrame() override;

    static void describe(Schema<resultstars>& s);
};

} // namespace fl
