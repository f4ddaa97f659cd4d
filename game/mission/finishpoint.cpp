/*
 * Parks itself on the active level's finish place, then waits hidden for the player. On arrival it
 * freezes the vehicle and hands over to the level script.
 */
#include "game/mission/finishpoint.h"

#include "game/mission/UIManager.h"
#include "game/mission/levelscript.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace fl {

void finishpoint::describe(Schema<finishpoint>& s) {
    s.op("Delay", &finishpoint::Delay);
}

void finishpoint::onStart() {
    SceneObject* level = world().findWithTag("Level");
    if (!level) return; // stays where the scene put it
    // The finish place has to be the level root's second child.
    const SceneObject& place = level->child(1);
    object().setPose(place.position(), place.rotation());
    object().setActive(false);
}

void finishpoint::onZoneEntered(SceneObject& other) {
    if (!other.compareTag("Player")) return;
    rccController = other.findInParents<VehicleController>();
    rccController->SetCanControl(0);
    rccController->KillEngine();
    other.setPose(object().position(), object().rotation());
    // The body turns kinematic after the move, so physics cannot push the vehicle off the mark.
    other.get<RigidBody>().setKinematic(true);
    levelscript::instance->FinalCutSceneFun();
}

void finishpoint::Delay() {
    UIManager::instance->isGameCompleted = true;
}

} // namespace fl
