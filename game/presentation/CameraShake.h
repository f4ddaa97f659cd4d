#pragma once
#include "platform/core/World.h"

#include <random>

namespace fl {

// A short shake: DoShake() remembers the pose, then each frame jitters it by a shrinking amount
// (0.1, 0.08, ... five frames at the default decay). The last shaken pose stays.
class CameraShake : public Behaviour {
  public:
    bool Shaking = false;
    float ShakeDecay = 0;
    float ShakeIntensity = 0;
    glm::vec3 OriginalPos{0};
    glm::quat OriginalRot{1, 0, 0, 0};

    void DoShake();
    // Shakes once as soon as it starts.
    void onStart() override;
    void onFrame() override;

    static void describe(Schema<CameraShake>& s);

  private:
    std::mt19937 rng_{12345};
};

} // namespace fl
