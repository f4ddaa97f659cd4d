#pragma once
#include "platform/core/World.h"

namespace fl {

// A checkpoint: the vehicle's "player" collider passing through it switches it off for good.
class TrackCheckPoints : public Behaviour {
  public:
    Ref<SceneObject> mainCheckPoint; // itself, taken at start

    void onStart() override;
    void onZoneEntered(SceneObject& other) override;

    static void describe(Schema<TrackCheckPoints>& s);
};

} // namespace fl
