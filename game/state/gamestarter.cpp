/*
 * Switches on one of two object sets by a stored flag; it switches nothing off.
 */
#include "game/state/gamestarter.h"

#include "platform/prefs/PrefStore.h"

namespace fl {

void gamestarter::onStart() {
    auto& prefs = world().get<PrefStore>();
    if (prefs.getInt("FirstTime", 0) != 1) {
        for (auto& o : cutSceneThings) o->setActive(true);
        // Stored as soon as the cutscene set is on, so leaving halfway through still counts as the
        // first visit.
        prefs.setInt("FirstTime", 1);
    } else {
        for (auto& o : gameThings) o->setActive(true);
    }
}

void gamestarter::describe(Schema<gamestarter>& s) {
    s.field("gameThings", &gamestarter::gameThings)
        .field("cutSceneThings", &gamestarter::cutSceneThings);
}

} // namespace fl
