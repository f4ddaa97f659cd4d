/*
 * Enters three behaviours in the class registry under the names by which they can be looked up.
 */
#include "analytics/AnalyticsTypes.h"

#include "analytics/DeviceCheck.h"
#include "analytics/FirebaseHandler.h"
#include "analytics/GAEvents.h"

namespace fl {

void registerAnalyticsTypes() {
    auto& r = ClassRegistry::instance();
    r.add<FirebaseHandler>("FirebaseHandler");
    r.add<GAEvents>("GAEvents");
    r.add<DeviceCheck>("DeviceCheck");
}

} // namespace fl
