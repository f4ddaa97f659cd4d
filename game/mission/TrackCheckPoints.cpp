/*
 * Switches its own object off when something tagged "player" enters its zone, disabling the box
 * collider first; other visitors are ignored.
 */
#include "game/mission/TrackCheckPoints.h"

#include "platform/physics/BoxCollider.h"

namespace fl {

void TrackCheckPoints::describe(Schema<TrackCheckPoints>&) {}

void TrackCheckPoints::onStart() {
    mainCheckPoint = object();
}

void TrackCheckPoints::onZoneEntered(SceneObject& other) {
    if (!other.compareTag("player")) return;
    mainCheckPoint->get<BoxCollider>().setEnabled(false);
    mainCheckPoint->setActive(false);
}

} // namespace fl
