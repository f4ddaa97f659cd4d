/*
 * Reads a stored index, shows that prop and stores the following index for the next start.
 */
#include "game/mission/randomprops.h"

#include "platform/prefs/PrefStore.h"

namespace fl {

void randomprops::describe(Schema<randomprops>& s) {
    s.field("props", &randomprops::props);
}

void randomprops::onStart() {
    if (props.empty()) return; // nothing to show; the count stays
    PrefStore& prefs = world().get<PrefStore>();
    int n = prefs.getInt("Props", 0);
    if (n < 0 || n >= static_cast<int>(props.size())) {
        if (n < 0) Log::error("randomprops: \"Props\" is " + std::to_string(n) + "; starting at 0");
        n = 0;
    }
    prefs.setInt("Props", n);
    props[static_cast<size_t>(n)]->setActive(true);
    // May store the list size itself: with 3 props, showing index 2 stores 3, which the next start
    // turns into 0.
    prefs.setInt("Props", n + 1);
}

} // namespace fl
