#pragma once
#include "platform/core/World.h"

namespace fl {

// On a trigger volume under the player's vehicle: picks up coins (a sound and an effect; coins
// are not counted), wrecks the vehicle on a "Ground" volume and clears passed checkpoints.
class trigger : public Behaviour {
  public:
    Ref<SceneObject> vehicleRagdollPrefab; // the wreck that replaces the vehicle
    Ref<SceneObject> coinParticle;         // the pick-up effect

    // After the physics step; the three tests run one after the other.
    void onZoneEntered(SceneObject& other) override;

    static void describe(Schema<trigger>& s);
};

} // namespace fl
