/*
 * Lights a row of objects one by one from a repeating call, with `i` as the next index.
 */
#include "game/presentation/NeonFinish.h"

namespace fl {

void NeonFinish::describe(Schema<NeonFinish>& s) {
    s.field("neonObject", &NeonFinish::neonObject).field("i", &NeonFinish::i);
    s.op("awi", &NeonFinish::awi);
}

void NeonFinish::onStart() {
    invokeRepeating("awi", 0.5f, 0.15f);
}

void NeonFinish::awi() {
    // With three objects, calls 1 to 3 light them, call 4 clears the row and call 5 lights the
    // first again.
    if (i >= 0 && i < static_cast<int>(neonObject.size())) {
        neonObject[static_cast<size_t>(i)]->setActive(true);
        ++i;
        return;
    }
    i = 0;
    for (auto& o : neonObject) o->setActive(false);
}

} // namespace fl
