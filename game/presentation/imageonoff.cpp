/*
 * Toggles its own object from a repeating call, with `awi` telling which way the next call goes.
 */
#include "game/presentation/imageonoff.h"

namespace fl {

void imageonoff::describe(Schema<imageonoff>& s) {
    s.field("awi", &imageonoff::awi);
    s.op("OnOff", &imageonoff::OnOff);
}

void imageonoff::onStart() {
    invokeRepeating("OnOff", 0, 0.3f);
}

void imageonoff::OnOff() {
    // True means the next call shows the object.
    if (!awi) {
        awi = true;
        object().setActive(false);
    } else {
        object().setActive(true);
        awi = false;
    }
}

} // namespace fl
