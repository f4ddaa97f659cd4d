/*
 * Passes the fire scene from the firefighter's arrival to the level script, which runs the rest as
 * a timed sequence.
 */
#include "game/mission/firefightertrigger.h"

#include "game/mission/levelscript.h"
#include "platform/anim/Animator.h"

namespace fl {

void firefightertrigger::describe(Schema<firefightertrigger>&) {}

void firefightertrigger::onStart() {
    instance = this;
}

void firefightertrigger::onZoneEntered(SceneObject& other) {
    if (!other.compareTag("FireFighter")) return;
    // Stored before the sequence starts, because FireOff later triggers "epmt" on it.
    anim = &other.get<Animator>();
    anim->SetTrigger("nextanim");
    levelscript& script = levelscript::instance.get();
    script.water->setActive(true);
    script.startSequence("FireOff");
}

} // namespace fl
