#pragma once
#include <cstdint>

namespace fl {

// The frame clock. Game logic reads it through World::time().
struct Time {
    static constexpr float kMaxDelta = 1.0f / 3.0f; // a stall never turns into a huge step
    static constexpr float kFixedStep = 0.02f;

    // While the world is held both deltas are 0 and `time` stands; `unscaledTime` is the
    // device's clock and goes on (the play script, the ad sandboxes and the runners count it).
    float deltaTime = 0;         // real delta (clamped) times timeScale
    float unscaledDeltaTime = 0; // real delta
    float timeScale = 1;
    double time = 0;          // elapsed scaled time
    double unscaledTime = 0;  // elapsed real time
    double sceneRealTime = 0; // elapsed real time the scene ran (stands while held)
    uint64_t frameCount = 0;  // frames begun so far
    float fixedDeltaTime = kFixedStep;
};

} // namespace fl
