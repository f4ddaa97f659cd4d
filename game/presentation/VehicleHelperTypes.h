#pragma once

namespace fl {

// HandleTyreGrip, vehiclesoundmanager and VehicleWheels, for the vehicle templates.
void registerVehicleHelperTypes();

} // namespace fl
