/*
 * Enters the scene-flow behaviours in the class registry, each under a string equal to its class
 * name.
 */
#include "game/state/StateTypes.h"

#include "game/state/LoadingManager.h"
#include "game/state/SceneLink.h"
#include "game/state/Splash.h"
#include "game/state/gamestarter.h"

namespace fl {

void registerStateTypes() {
    auto& r = ClassRegistry::instance();
    r.add<LoadingManager>("LoadingManager");
    r.add<Splash>("Splash");
    r.add<gamestarter>("gamestarter");
    r.add<SceneLink>("SceneLink");
}

} // namespace fl
