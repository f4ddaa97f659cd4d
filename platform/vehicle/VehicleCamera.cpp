/*
 * Places a two-part camera rig around the vehicle. place() does all the work: it finds the target,
 * turns yaw_ towards the vehicle's heading, poses the root, then sets and aims the pivot.
 * onEnabled calls it with a blend of 1 to snap, onLateFrame with a small share per frame to ease.
 * Without a target the rig stays where it is.
 */
#include "platform/vehicle/VehicleCamera.h"

#include "platform/core/Time.h"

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
        .field("lookHeight", &VehicleCamera::lookHeight);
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
    place(1);
}

void VehicleCamera::onLateFrame() {
    // At 0.02 seconds a frame and a damping of 3 the rig takes 6% of the remaining turn; the upper
    // limit keeps a long frame from overshooting.
    place(std::clamp(rotationDamping * time().deltaTime, 0.0f, 1.0f));
}

void VehicleCamera::place(float blend) {
    SceneObject* t = target();
    if (!t) return;
    const glm::vec3 f = t->forward();
    // A vehicle pointing straight up or down has no heading, so the last yaw is kept.
    if (std::abs(f.x) + std::abs(f.z) > 1e-4f) {
        const float wanted = glm::degrees(std::atan2(f.x, f.z));
        float delta = std::fmod(wanted - yaw_ + 540.0f, 360.0f) - 180.0f;
        yaw_ += delta * blend;
    }
    SceneObject& rig = object();
    // Only yaw is passed on, so pitch and roll of the vehicle do not tilt the rig.
    rig.setPose(t->position(), glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0)));
    if (rig.childCount() == 0) return;
    SceneObject& pivot = rig.child(0);
    // A world position, so the pivot is aimed only after the root and its own offset are set.
    const glm::vec3 look = t->position() + glm::vec3(0, lookHeight, 0);
    if (viewMode() == ViewMode::TopDown) {
        pivot.setLocalPosition({0, topDownHeight, 0});
        // The view runs straight down, parallel to world up, so the rig's forward serves as the up
        // direction instead.
        pivot.lookAt(look, rig.forward());
    } else {
        pivot.setLocalPosition({0, height, -distance});
        pivot.lookAt(look);
    }
}

} // namespace fl
