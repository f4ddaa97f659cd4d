/*
 * Puts both behaviour classes into the shared registry, each under its own class name.
 */
#include "game/mission/GameOverTypes.h"

#include "game/mission/GameOver.h"
#include "game/mission/resultstars.h"

namespace fl {

void registerGameOverTypes() {
    auto& r = ClassRegistry::instance();
    r.add<GameOver>("GameOver");
    r.add<resultstars>("resultstars");
}

} // namespace fl
