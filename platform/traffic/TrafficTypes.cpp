/*
 * Adds the road and spawner components to the shared class registry under the names given here.
 */
#include "platform/traffic/TrafficTypes.h"

#include "platform/core/Schema.h"
#include "platform/traffic/TrafficPath.h"
#include "platform/traffic/TrafficSpawner.h"

namespace fl {

void registerTrafficTypes() {
    auto& r = ClassRegistry::instance();
    r.add<TrafficPath>("TrafficPath");
    r.add<TrafficSpawner>("TrafficSpawner");
}

} // namespace fl
