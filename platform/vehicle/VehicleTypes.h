#pragma once

namespace fl {

// Registers the vehicle kit's components for scene files ("MobileControls"). Call once at
// start-up; calling again changes nothing.
void registerVehicleTypes();

} // namespace fl
