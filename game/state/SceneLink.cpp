/*
 * Leaves through the shared LoadingManager, whose onCreate must have set `instance` first.
 */
#include "game/state/SceneLink.h"

#include "game/state/LoadingManager.h"

namespace fl {

void SceneLink::Go(std::string sceneName) {
    LoadingManager::instance->LoadLevel(sceneName, world().sceneName());
}

void SceneLink::describe(Schema<SceneLink>& s) {
    s.op("Go", &SceneLink::Go);
}

} // namespace fl
