#pragma once
#include "platform/core/World.h"

namespace fl {

// A level button's star reveal: star value v (stored under "LevelStar" + `lev`) shows stars 0
// to v, one every `delay` seconds, the first one `delay` seconds after the screen starts; -1
// shows none.
class levelstars : public Behaviour {
  public:
    List<Ref<SceneObject>> starFX; // first to third
    int ea = 0;
    int currentEa = 0;
    float delay = 0;
    float currentDelay = 0;
    bool isEnd = false;
    int lev = 0;

    // The star keys hold what the level has earned (-1 after the first run).
    void onStart() override;
    void onFrame() override;
    // Hides the stars and starts the reveal over.
    void reset();

    static void describe(Schema<levelstars>& s);
};

} // namespace fl
