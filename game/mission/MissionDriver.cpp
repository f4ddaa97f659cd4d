/*
 * Moves through three states in the fixed step: waiting, driving and done. Waiting ends when
 * playerHasControl first holds, and the Autopilot is then added if needed and given the level's
 * waypoints. Losing control while driving, or finding no usable route, sets done_, after which the
 * step does nothing.
 */
#include "game/mission/MissionDriver.h"

#include "game/mission/GamePlayManager.h"
#include "game/mission/LevelRoute.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"

#include <cmath>

namespace fl {

void MissionDriver::describe(Schema<MissionDriver>&) {}

bool MissionDriver::playerHasControl() const {
    const VehicleController* c = object().find<VehicleController>();
    if (!c || !c->canControl || !c->engineRunning) return false;
    const GamePlayManager* gm = GamePlayManager::instance.tryGet();
    if (!gm) return true; // a vehicle outside a mission: it is the player's at once
    const SceneObject* canvas = gm->rccCanvas.tryGet();
    // An active canvas under an inactive parent does not count as control.
    return canvas && canvas->activeInHierarchy();
}

void MissionDriver::onFixedStep() {
    if (done_) return;
    Autopilot* pilot = object().find<Autopilot>();
    if (!driving_) {
        if (!playerHasControl()) return;
        const LevelRoute* route = LevelRoute::active(world());
        if (!route || route->waypoints.size() < 2) {
            // The level's own fault, logged when it was built; the drive just does not happen.
            Log::info("autopilot: the level has no route to drive; staying off");
            done_ = true;
            return;
        }
        if (!pilot) pilot = &object().add<Autopilot>();
        pilot->setRoute(route->waypoints);
        pilot->setEnabled(true);
        driving_ = true;
        Log::info("autopilot: driving, " + std::to_string(std::lround(route->length())) +
                  " m to the finish");
        return;
    }
    if (!playerHasControl()) { // the finish took the vehicle over
        if (pilot) pilot->setEnabled(false);
        driving_ = false;
        done_ = true;
        Log::info("autopilot: the finish has the vehicle");
    }
}

// done_ is left alone: a drive switched off midway can start again once the driver is enabled, but
// a finished one stays finished.
void MissionDriver::onDisabled() {
    if (Autopilot* pilot = object().find<Autopilot>()) pilot->setEnabled(false);
    driving_ = false;
}

} // namespace fl
