/*
 * Rewrites the vehicle's torque ceiling from its pitch every frame, replacing any value set
 * elsewhere.
 */
#include "game/mission/vehicleanglecheck.h"

#include "platform/vehicle/VehicleController.h"

namespace fl {

void vehicleanglecheck::describe(Schema<vehicleanglecheck>& s) {
    s.field("MaxAngle", &vehicleanglecheck::MaxAngle).field("angle", &vehicleanglecheck::angle);
}

void vehicleanglecheck::onFrame() {
    angle = object().eulerAngles().x;
    // With MaxAngle 20, 19 gives 4000, while 20 and 350 give 5000.
    object().get<VehicleController>().maxEngineTorque = angle < MaxAngle ? 4000.0f : 5000.0f;
}

} // namespace fl
