/*
 * Toggles its own object every 0.3 s through a repeating call that flips `awi`.
 */
#include "game/presentation/trucklightsonoff.h"

namespace fl {

void trucklightsonoff::describe(Schema<trucklightsonoff>& s) {
    s.field("awi", &trucklightsonoff::awi);
    s.op("OnOff", &trucklightsonoff::OnOff);
}

void trucklightsonoff::onStart() {
    invokeRepeating("OnOff", 0, 0.3f);
}

void trucklightsonoff::OnOff() {
    // False means the next call hides the object, so the default begins with a hide.
    if (!awi) {
        awi = true;
        object().setActive(false);
    } else {
        object().setActive(true);
        awi = false;
    }
}

} // namespace fl
