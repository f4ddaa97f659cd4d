/*
 * Reads one preference at start and disables the button on a match; a missing preference reads as
 * 0 and changes nothing.
 */
#include "game/presentation/IntrectableOff.h"

#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"

namespace fl {

void IntrectableOff::describe(Schema<IntrectableOff>& s) {
    s.field("prefname", &IntrectableOff::prefname);
}

void IntrectableOff::onStart() {
    if (world().get<PrefStore>().getInt(prefname, 0) == 1)
        object().get<Button>().setInteractable(false);
}

} // namespace fl
