/*
 * Shakes its object from the start around a remembered pose, with an intensity that shrinks each
 * frame until it runs out.
 */
#include "game/presentation/CameraShake.h"

namespace fl {

void CameraShake::describe(Schema<CameraShake>& s) {
    s.field("Shaking", &CameraShake::Shaking)
        .field("ShakeDecay", &CameraShake::ShakeDecay)
        .field("ShakeIntensity", &CameraShake::ShakeIntensity);
    s.op("DoShake", &CameraShake::DoShake);
}

void CameraShake::DoShake() {
    // Every shaken frame is offset from this pose, so the offsets do not add up.
    OriginalPos = object().position();
    OriginalRot = object().rotation();
    Shaking = true;
    // Taken off per frame, not per second: 0.1 lasts about five frames.
    ShakeDecay = 0.02f;
    ShakeIntensity = 0.1f;
}

void CameraShake::onStart() {
    Shaking = false;
    DoShake();
}

void CameraShake::onFrame() {
    if (ShakeIntensity > 0) {
        std::uniform_real_distribution<float> unit(-1, 1);
        glm::vec3 p;
        // Redraws until the point lies inside the unit sphere, which keeps the directions even.
        do p = {unit(rng_), unit(rng_), unit(rng_)};
        while (glm::dot(p, p) > 1);
        object().setPosition(OriginalPos + p * ShakeIntensity);
        std::uniform_real_distribution<float> jitter(-ShakeIntensity, ShakeIntensity);
        glm::quat q = OriginalRot;
        q.x += jitter(rng_) * 0.2f;
        q.y += jitter(rng_) * 0.2f;
        q.z += jitter(rng_) * 0.2f;
        q.w += jitter(rng_) * 0.2f;
        // Jittering the four components separately breaks the unit length a rotation needs.
        object().setRotation(glm::normalize(q));
        ShakeIntensity -= ShakeDecay;
    } else if (Shaking) {
        Shaking = false;
    }
}

} // namespace fl
