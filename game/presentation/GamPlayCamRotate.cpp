/*
 * Looks the vehicle up by tag once, then each frame eases the step `x` and orbits by it.
 */
#include "game/presentation/GamPlayCamRotate.h"

#include "game/presentation/CameraMath.h"

namespace fl {

void GamPlayCamRotate::describe(Schema<GamPlayCamRotate>& s) {
    s.field("cameraRotateSpeed", &GamPlayCamRotate::cameraRotateSpeed)
        .field("x", &GamPlayCamRotate::x);
}

void GamPlayCamRotate::onStart() {
    vehicleRoot = world().findWithTag("Player");
}

void GamPlayCamRotate::onFrame() {
    // Eases towards 0.05 at the default speed; a 0.02 s frame closes a tenth of the gap.
    x += (cameraRotateSpeed * 0.01f - x) * clamp01(5 * time().deltaTime);
    if (const SceneObject* root = vehicleRoot.tryGet()) orbit(object(), root->position(), x);
}

} // namespace fl
