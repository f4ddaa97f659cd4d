/*
 * Accumulates the wheels' roll from the car's speed, then walks down the object tree handing roll
 * and steering to the renderers.
 */
#include "game/presentation/VehicleWheels.h"

#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace fl {

void VehicleWheels::describe(Schema<VehicleWheels>&) {}

void VehicleWheels::onLateFrame() {
    const VehicleController* car = object().find<VehicleController>();
    if (!car) return;
    // The floor keeps a zero radius out of the division below.
    const float radius = std::max(0.1f, car->wheelRadius);
    // Converts km/h to m/s and radians to degrees: 36 km/h for 0.02 s on a 0.5 radius adds 0.4
    // rad, about 22.9 degrees.
    spin_ = std::fmod(spin_ + car->speed() / 3.6f * time().deltaTime / radius * 57.2958f, 360.f);
    // The pose is read only when the frame is drawn, and it is made from this frame's values.
    if (world().windowed()) pose(object(), car, car->steerAngle());
}

void VehicleWheels::pose(SceneObject& o, const VehicleController* car, float steer) {
    const VehicleController* own = o.find<VehicleController>();
    // Returning here skips the whole branch, children included.
    if (own && own != car) return;
    for (auto& c : o.components())
        if (auto* r = componentAs<MeshRenderer>(c.get())) {
            r->wheelSpin = spin_;
            r->wheelSteer = steer;
        }
    for (SceneObject* child : o.children()) pose(*child, car, steer);
}

} // namespace fl
