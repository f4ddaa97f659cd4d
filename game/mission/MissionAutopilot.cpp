#include "game/mission/MissionAutopilot.h"

#include "game/mission/LevelRoute.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"

#include <cmath>

namespace fl {

bool driveMission(World& world, bool on) {
    SceneObject* player = world.findWithTag("Player");
    if (!player || !player->find<VehicleController>()) return false;
    Autopilot* pilot = player->find<Autopilot>();
    if (!on) {
        if (pilot) pilot->setEnabled(false);
        Log::info("autopilot: off");
        return true;
    }
    const LevelRoute* route = LevelRoute::active(world);
    if (!route || route->waypoints.size() < 2) return false;
    if (!pilot) pilot = &player->add<Autopilot>();
    pilot->setRoute(route->waypoints);
    pilot->setEnabled(true);
    Log::info("autopilot: on, " + std::to_string(std::lround(route->length())) +
              " m to the finish");
    return true;
}

} // namespace fl
