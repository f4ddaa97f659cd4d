#pragma once
#include "platform/core/World.h"

namespace fl {

class Animator;

// Plays the garage's buy cutscene on the animation controller of its own object: the first
// child is the stage, whose third child makes way when the show begins.
class BuyCutsceneManager : public Behaviour {
  public:
    Ref<Animator> anim;

    // The cutscene set has just been switched on for the first time.
    void onStart() override;
    void playCutScne();

    static void describe(Schema<BuyCutsceneManager>& s);
};

} // namespace fl
