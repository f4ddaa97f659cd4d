/*
 * Turns linear progress into eased progress with one closed formula per curve, keeping no state
 * between calls. Input is cleaned first, so the formulas can rely on 0..1.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fl {

namespace {
constexpr float kBack = 1.70158f; // overshoot of about 10%
constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas, each shifted to its own low point; neighbours meet at height 1. For t = 0.5 the
// second applies: 7.5625 * 0.04545² + 0.75, about 0.766.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
} // namespace

float applyEase(Ease ease, float t) {
    // NaN needs its own test because clamp would let it through.
    t = std::isnan(t) ? 0 : std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = 1 - t;
        return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4 * t * t * t;
        float u = 1 - t;
        return 1 - 4 * u * u * u;
    }
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return 0.5f * (1 - std::cos(t * kPi));
    case Ease::InBack:
        // Goes below zero first: at t = 0.5 it gives about -0.088.
        return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
        float u = t - 1;
        return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::OutBounce:
        return outBounce(t);
    }
    return t;
}

} // namespace fl
