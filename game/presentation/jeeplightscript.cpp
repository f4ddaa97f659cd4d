/*
 * Reads "DayNight" once at start; a missing value counts as 0 and deactivates the object.
 */
#include "game/presentation/jeeplightscript.h"

#include "platform/prefs/PrefStore.h"

namespace fl {

void jeeplightscript::describe(Schema<jeeplightscript>&) {}

void jeeplightscript::onStart() {
    if (world().get<PrefStore>().getInt("DayNight", 0) == 0) object().setActive(false);
}

} // namespace fl
