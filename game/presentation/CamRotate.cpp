/*
 * Eases an orbit step towards a drag or idle target, then applies it every frame. A finger held
 * still changes neither step nor zoom, so the camera keeps turning at its last step.
 */
#include "game/presentation/CamRotate.h"

#include "game/presentation/CameraMath.h"
#include "platform/input/Input.h"
#include "platform/vehicle/Camera.h"

#include <algorithm>

namespace fl {

void CamRotate::describe(Schema<CamRotate>& s) {
    s.field("cameraRotateSpeed", &CamRotate::cameraRotateSpeed)
        .field("vehicleRoot", &CamRotate::vehicleRoot)
        .field("x", &CamRotate::x);
}

void CamRotate::onFrame() {
    const float dt = time().deltaTime;
    const Input* in = world().service<Input>();
    Camera* cam = Camera::main(world());
    if (in && in->touchCount() == 1) {
        const Touch& t = in->touch(0);
        if (t.phase == TouchPhase::Moved) {
            const float d = std::clamp(t.delta.x, -2.0f, 2.0f);
            // Covers a share of the gap: 6% at a dt of 0.02. The clamp stops a long frame from
            // overshooting. At speed 5 the target is at most 10 degrees either way, against 0.1
            // when idle.
            x += (cameraRotateSpeed * d - x) * clamp01(3 * dt);
            if (cam) {
                float fov = std::clamp(cam->fieldOfView, 50.0f, 60.0f);
                cam->fieldOfView = fov + (50 - fov) * clamp01(dt);
            }
        }
    } else {
        x += (cameraRotateSpeed * 0.02f - x) * clamp01(3 * dt);
        if (cam) cam->fieldOfView += (60 - cam->fieldOfView) * clamp01(dt);
    }
    orbit(object(), vehicleRoot->position(), x);
}

} // namespace fl
