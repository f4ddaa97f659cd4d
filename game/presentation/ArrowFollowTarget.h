#pragma once
#include "platform/core/World.h"

namespace fl {

// The guidance arrow: it rides `lift` above the player's vehicle (1.5 unless the scene says
// otherwise; the mission raises it over the tallest roof gear, where the chase camera sees it)
// and points at `Target`. The aim is
// taken before the move, so it lags the vehicle by a frame. Until a vehicle tagged "Player"
// exists (the mission places it after the scene starts) the arrow stays where it is, aimed at
// the target, and looks for the vehicle again every frame.
class ArrowFollowTarget : public Behaviour {
  public:
    static inline Ref<ArrowFollowTarget> Instance;

    Ref<SceneObject> Target;
    Ref<SceneObject> PositionToFollow;
    float lift = 1.5f; // metres above the vehicle's origin, along the world's up

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    static void describe(Schema<ArrowFollowTarget>& s);
};

} // namespace fl
