/*
 * Finds the vehicle once, then each late frame eases yaw and height separately and rebuilds the
 * position from them. Only those two lag; the horizontal distance is exact in every frame.
 */
#include "game/presentation/SmoothFollowCamera.h"

#include "game/presentation/CameraMath.h"

#include <cmath>

namespace fl {

void SmoothFollowCamera::describe(Schema<SmoothFollowCamera>& s) {
    s.field("distance", &SmoothFollowCamera::distance)
        .field("height", &SmoothFollowCamera::height)
        .field("heightDamping", &SmoothFollowCamera::heightDamping)
        .field("rotationDamping", &SmoothFollowCamera::rotationDamping);
}

void SmoothFollowCamera::onStart() {
    tempObj = world().findWithTag("Player");
}

void SmoothFollowCamera::onLateFrame() {
    target = tempObj;
    const SceneObject* t = target.tryGet();
    if (!t) return;
    const float dt = time().deltaTime;
    const float wantedYaw = t->eulerAngles().y;
    const float wantedHeight = t->position().y + height;
    float yaw = object().eulerAngles().y;
    float h = object().position().y;

    float delta = wantedYaw - yaw;
    // Wraps the difference into 0 to 360, then into -180 to 180. From yaw 350 to 10 it is -340,
    // which becomes 20, so the camera turns 20 degrees forward.
    delta -= 360 * std::floor(delta / 360);
    delta = std::clamp(delta, 0.0f, 360.0f);
    if (delta > 180) delta -= 360;
    yaw += delta * clamp01(rotationDamping * dt);
    h += (wantedHeight - h) * clamp01(heightDamping * dt);

    const glm::quat turn = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
    glm::vec3 p = t->position() - turn * glm::vec3(0, 0, 1) * distance;
    // Replaces the vehicle's height with the eased one before the camera is placed.
    p.y = h;
    object().setPosition(p);
    object().lookAt(t->position());
}

} // namespace fl
