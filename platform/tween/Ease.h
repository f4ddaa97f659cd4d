#pragma once

namespace fl {

// Easing curves: each maps progress 0..1 to 0..1 (the Back curves overshoot on the way).
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutBounce
};

float applyEase(Ease ease, float t); // t is clamped to 0..1 first

} // namespace fl
