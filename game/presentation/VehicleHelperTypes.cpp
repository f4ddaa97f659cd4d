/*
 * Ties class names to the behaviour types that vehicle templates use; a changed string no longer
 * matches templates naming the old one.
 */
#include "game/presentation/VehicleHelperTypes.h"

#include "game/presentation/HandleTyreGrip.h"
#include "game/presentation/VehicleWheels.h"
#include "game/presentation/vehiclesoundmanager.h"

namespace fl {

void registerVehicleHelperTypes() {
    auto& r = ClassRegistry::instance();
    r.add<HandleTyreGrip>("HandleTyreGrip");
    r.add<vehiclesoundmanager>("vehiclesoundmanager");
    r.add<VehicleWheels>("VehicleWheels");
}

} // namespace fl
