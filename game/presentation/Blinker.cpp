/*
 * Flips the object's active state on a repeating call; awi true means the next call shows it.
 */
#include "game/presentation/Blinker.h"

namespace fl {

void Blinker::onStart() {
    invokeRepeating("OnOff", 0, 0.3f);
}

void Blinker::OnOff() {
    if (!awi) {
        awi = true;
        object().setActive(false);
    } else {
        object().setActive(true);
        awi = false;
    }
}

} // namespace fl
