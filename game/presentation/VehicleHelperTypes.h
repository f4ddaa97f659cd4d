#pragma once

namespace fl {

// HandleTyreGrip and vehiclesoundmanager, for the vehicle templates.
void registerVehicleHelperTypes();

} // namespace fl
