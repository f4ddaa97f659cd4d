/*
 * Passes on the version text defined in the generated header.
 */
#include "app/GameVersion.h"

#include "generated/GameVersion.h"

namespace fl {

const char* gameVersion() {
    return FL_GAME_VERSION;
}

} // namespace fl
