/*
 * Turns its object by a fixed angle per frame: 10 degrees at 60 frames per second make 600 a
 * second.
 */
#include "game/presentation/helifanrotate.h"

namespace fl {

void helifanrotate::describe(Schema<helifanrotate>& s) {
    s.field("Speed", &helifanrotate::Speed).field("rotation", &helifanrotate::rotation);
}

void helifanrotate::onFrame() {
    object().rotate(rotation, Speed);
}

} // namespace fl
