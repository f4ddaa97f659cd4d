#include "game/mission/MissionTypes.h"

#include "game/mission/GamePlayManager.h"
#include "game/mission/LevelBuilder.h"
#include "game/mission/LevelRoute.h"

namespace fl {

void registerMissionTypes() {
    auto& r = ClassRegistry::instance();
    r.add<LevelBuilder>("LevelBuilder");
    r.add<LevelRoute>("LevelRoute");
    r.add<GamePlayManager>("GamePlayManager");
}

} // namespace fl
