#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

// A panel tied to the moment the player takes the wheel (the kit's controls are on screen and the
// HUD is not held). Either it shows until then and fades out as they take it (a mission's
// description over the road), or it stays hidden until then, shows for `showSeconds` and fades
// (a hint of the keys). With `onceKey` it shows only while that stored integer is not 1, and
// stores 1 when it has shown. Everything drawn on its object and below fades together.
class HandOverPanel : public Behaviour {
  public:
    bool untilControl = true;
    float showSeconds = 8;
    float fadeSeconds = 0.6f;
    std::string onceKey;

    // The mission's manager and HUD exist.
    void onStart() override;
    void onFrame() override;

    // The station cutscene has handed over, the kit's controls are up and nothing holds the HUD.
    static bool playerHasControl(const World& world);

    static void describe(Schema<HandOverPanel>& s);

  private:
    void fadeTo(float alpha, float seconds);
    enum class Stage { Waiting, Showing, Fading, Done };
    Stage stage_ = Stage::Waiting;
    float clock_ = 0;
};

} // namespace fl
