/*
 * Switches self-driving by attaching a component to the object tagged "Player" or enabling the one
 * it has; the component then waits for control and drives in its own updates.
 */
#include "game/mission/MissionAutopilot.h"

#include "game/mission/MissionDriver.h"
#include "game/mission/MissionKeyDriver.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/vehicle/VehicleController.h"

namespace fl {

bool driveMission(World& world, bool on) {
    SceneObject* player = world.findWithTag("Player");
    if (!player || !player->find<VehicleController>()) return false;
    MissionDriver* driver = player->find<MissionDriver>();
    // Off disables the driver but leaves it attached for a later on, and still returns true when
    // none was ever added.
    if (!on) {
        if (driver) driver->setEnabled(false);
        Log::info("autopilot: off");
        return true;
    }
    if (!driver)
        driver = &player->add<MissionDriver>();
    else
        driver->setEnabled(true);
    Log::info("autopilot: on, waiting for the player's control");
    return true;
}

bool driveMissionByKeys(World& world) {
    SceneObject* player = world.findWithTag("Player");
    if (!player || !player->find<VehicleController>()) return false;
    // Reusing the attached component keeps repeated calls from stacking two drivers that press the
    // same keys.
    if (MissionKeyDriver* keys = player->find<MissionKeyDriver>())
        keys->setEnabled(true);
    else
        player->add<MissionKeyDriver>();
    Log::info("autopilot: on the keys, waiting for the player's control");
    return true;
}

} // namespace fl
