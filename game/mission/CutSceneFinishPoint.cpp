/*
 * Ends the drive in two steps: entering the zone stops the player's vehicle, starts the effect and
 * queues Dely by name, so the op registered in describe must keep that name. Dely then disables
 * the kit camera and enables the orbiting behaviour on the same object.
 */
#include "game/mission/CutSceneFinishPoint.h"

#include "game/presentation/MenuCamRotate.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace fl {

void CutSceneFinishPoint::describe(Schema<CutSceneFinishPoint>& s) {
    s.field("partical", &CutSceneFinishPoint::partical)
        .field("RccCamera", &CutSceneFinishPoint::RccCamera);
    s.op("Dely", &CutSceneFinishPoint::Dely);
}

void CutSceneFinishPoint::onZoneEntered(SceneObject& other) {
    if (!other.compareTag("Player")) return;
    RccCamera->TopDown();
    rccController = other.findInParents<VehicleController>();
    rccController->SetCanControl(0);
    rccController->KillEngine();
    partical->setActive(true);
    invoke("Dely", 2);
}

void CutSceneFinishPoint::Dely() {
    SceneObject& rig = RccCamera->object();
    RccCamera->setEnabled(false);
    rig.get<MenuCamRotate>().setEnabled(true);
}

} // namespace fl
