/*
 * Places the camera rig once per late frame: target picks the vehicle, the root takes its position
 * and a damped heading, and the pivot is set for the chase or top-down view. In the chase view
 * clearReach casts a ray from the look point to the wanted eye, and reach_ carries the eased
 * distance from frame to frame.
 */
#include "platform/vehicle/VehicleCamera.h"

#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace fl {

void VehicleCamera::describe(Schema<VehicleCamera>& s) {
    s.field("playerCar", &VehicleCamera::playerCar)
        .field("cameraMode", &VehicleCamera::cameraMode)
        .field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("topDownHeight", &VehicleCamera::topDownHeight)
        .field("rotationDamping", &VehicleCamera::rotationDamping)
        .field("lookHeight", &VehicleCamera::lookHeight)
        .field("minDistance", &VehicleCamera::minDistance)
        .field("pullInSpeed", &VehicleCamera::pullInSpeed)
        .field("easeOutSpeed", &VehicleCamera::easeOutSpeed);
    s.op("ChangeCamera", &VehicleCamera::ChangeCamera)
        .op("TopDown", &VehicleCamera::TopDown)
        .op("Chase", &VehicleCamera::Chase);
}

SceneObject* VehicleCamera::target() {
    if (SceneObject* t = playerCar.tryGet(); t && t->activeInHierarchy()) return t;
    // The tagged vehicle is looked up again only when the last one went or went inactive.
    if (SceneObject* t = found_.tryGet(); t && t->activeInHierarchy() && t->compareTag("Player"))
        return t;
    SceneObject* t = world().findWithTag("Player");
    found_ = t;
    return t;
}

void VehicleCamera::onEnabled() {
    // A negative reach makes place take the clear distance at once, and a blend of 1 skips the
    // damping, so nothing glides in from an old pose.
    reach_ = -1;
    place(1);
}

void VehicleCamera::onLateFrame() {
    // At 3 per second and a 0.02 s frame this closes 6% of the angle; the limit of 1 prevents
    // overshoot on a long frame.
    place(std::clamp(rotationDamping * time().deltaTime, 0.0f, 1.0f));
}

float VehicleCamera::clearReach(SceneObject& vehicle, glm::vec3 look, glm::vec3 eye) const {
    const glm::vec3 line = eye - look;
    const float full = glm::length(line);
    const PhysicsWorld* physics = world().service<PhysicsWorld>();
    if (!physics || full < 1e-3f) return full;
    // The vehicle's own colliders do not block its view.
    const auto hit = physics->raycast(look, line / full, full, false, &vehicle);
    if (!hit) return full;
    constexpr float kMargin = 0.4f; // keeps the near plane out of the wall
    // Negative for a hit closer than the margin; place raises it to its lower limit.
    return glm::length(hit->point - look) - kMargin;
}

void VehicleCamera::place(float blend) {
    SceneObject* t = target();
    if (!t) return;
    const glm::vec3 f = t->forward();
    // A vehicle pointing straight up or down has no heading, so the last yaw stays.
    if (std::abs(f.x) + std::abs(f.z) > 1e-4f) {
        const float wanted = glm::degrees(std::atan2(f.x, f.z));
        float delta = std::fmod(wanted - yaw_ + 540.0f, 360.0f) - 180.0f;
        yaw_ += delta * blend;
    }
    SceneObject& rig = object();
    rig.setPose(t->position(), glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0)));
    if (rig.childCount() == 0) return;
    SceneObject& pivot = rig.child(0);
    const glm::vec3 look = t->position() + glm::vec3(0, lookHeight, 0);
    if (viewMode() == ViewMode::TopDown) {
        pivot.setLocalPosition({0, topDownHeight, 0});
        // The view runs straight down here, so the rig's forward serves as the up direction of the
        // picture.
        pivot.lookAt(look, rig.forward());
    } else {
        const glm::vec3 lookLocal{0, lookHeight, 0};
        const glm::vec3 line = glm::vec3(0, height, -distance) - lookLocal;
        const float full = glm::length(line);
        const glm::vec3 eye = rig.position() + rig.rotation() * (lookLocal + line);
        // The lower limit is cut to the line's own length, since std::clamp needs its bounds in
        // order: a 2 m line with a minDistance of 3 gives exactly 2.
        const float wanted =
            std::clamp(clearReach(*t, look, eye), std::min(minDistance, full), full);
        if (reach_ < 0) {
            reach_ = wanted;
        } else {
            // In fast, out slowly: a car that flicks through the line of sight costs one quick
            // move in, and the way back out is a smooth glide.
            const float dt = time().deltaTime;
            const float rate = wanted < reach_ ? pullInSpeed : easeOutSpeed;
            reach_ += (wanted - reach_) * std::clamp(rate * dt, 0.0f, 1.0f);
        }
        pivot.setLocalPosition(lookLocal + line * (full > 0 ? reach_ / full : 0.0f));
        pivot.lookAt(look);
    }
}

} // namespace fl
