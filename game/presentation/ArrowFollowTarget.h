#pragma once
#include "platform/core/World.h"

namespace fl {

// The guidance arrow: it rides 1.5 above the player's vehicle and points at `Target`. The aim is
// taken before the move, so it lags the vehicle by a frame. Until a vehicle tagged "Player"
// exists (the mission places it after the scene starts) the arrow stays where it is, aimed at
// the target, and looks for the vehicle again every frame.
class ArrowFollowTarget : public Behaviour {
  public:
    static inline Ref<ArrowFollowTarget> Instance;

    Ref<SceneObject> Target;
    Ref<SceneObject> PositionToFollow;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    static void describe(Schema<ArrowFollowTarget>& s);
};

} // namespace fl
