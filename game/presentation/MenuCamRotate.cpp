/*
 * Eases the per-frame step `x` towards a hundredth of cameraRotateSpeed, then orbits the subject
 * by it.
 */
#include "game/presentation/MenuCamRotate.h"

#include "game/presentation/CameraMath.h"

namespace fl {

void MenuCamRotate::describe(Schema<MenuCamRotate>& s) {
    s.field("cameraRotateSpeed", &MenuCamRotate::cameraRotateSpeed)
        .field("vehicleRoot", &MenuCamRotate::vehicleRoot)
        .field("x", &MenuCamRotate::x);
}

void MenuCamRotate::onFrame() {
    // The clamp keeps a frame longer than 0.2 s from overshooting the goal.
    x += (cameraRotateSpeed * 0.01f - x) * clamp01(5 * time().deltaTime);
    orbit(object(), vehicleRoot->position(), x);
}

} // namespace fl
