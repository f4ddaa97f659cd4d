/*
 * Adds the six included component classes to the shared ClassRegistry, pairing each with a string
 * equal to its C++ class name. Scene files depend on those strings, so a renamed class must keep
 * its old one.
 */
#include "platform/vehicle/VehicleTypes.h"

#include "platform/core/Schema.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/Camera.h"
#include "platform/vehicle/MobileControls.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace fl {

void registerVehicleTypes() {
    auto& r = ClassRegistry::instance();
    r.add<MobileControls>("MobileControls");
    r.add<Camera>("Camera");
    r.add<SteeringWheel>("SteeringWheel");
    r.add<VehicleController>("VehicleController");
    r.add<VehicleCamera>("VehicleCamera");
    r.add<Autopilot>("Autopilot");
}

} // namespace fl
