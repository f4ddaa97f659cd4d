/*
 * Waits in a sequence begun at start, then destroys the whole object, not just this behaviour.
 */
#include "game/presentation/ObjectOff.h"

namespace fl {

void ObjectOff::describe(Schema<ObjectOff>& s) {
    s.sequence("Off", &ObjectOff::Off);
}

void ObjectOff::onStart() {
    startSequence("Off", Off());
}

Sequence ObjectOff::Off() {
    co_await seconds(3);
    world().destroy(object());
}

} // namespace fl
