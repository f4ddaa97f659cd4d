/*
 * Fills the shared class registry with the mission's components, each stored under a string equal
 * to its class name, capitals included. The registry instance is the only state touched, and the
 * names are what ties scene files to these C++ types.
 */
#include "game/mission/MissionTypes.h"

#include "game/mission/CutSceneEvent.h"
#include "game/mission/CutSceneFinishPoint.h"
#include "game/mission/GamePlayManager.h"
#include "game/mission/HandOverPanel.h"
#include "game/mission/LevelBuilder.h"
#include "game/mission/LevelRoute.h"
#include "game/mission/MiniMap.h"
#include "game/mission/MissionDriver.h"
#include "game/mission/MissionKeyDriver.h"
#include "game/mission/TrackCheckPoints.h"
#include "game/mission/UIManager.h"
#include "game/mission/VehicleRecovery.h"
#include "game/mission/cutscene.h"
#include "game/mission/finishpoint.h"
#include "game/mission/firefightertrigger.h"
#include "game/mission/levelscript.h"
#include "game/mission/propsscript.h"
#include "game/mission/randomprops.h"
#include "game/mission/stonefalltrigger.h"
#include "game/mission/trigger.h"
#include "game/mission/vehicleanglecheck.h"
#include "game/mission/vehiclehitcheck.h"

namespace fl {

// The strings are separate literals: renaming a class leaves its string alone, while changing a
// string cuts off the scene files that still use the old one. A new mission component needs its
// header above and a line here before a scene file can name it.
void registerMissionTypes() {
    auto& r = ClassRegistry::instance();
    r.add<LevelBuilder>("LevelBuilder");
    r.add<LevelRoute>("LevelRoute");
    r.add<GamePlayManager>("GamePlayManager");
    r.add<UIManager>("UIManager");
    r.add<trigger>("trigger");
    r.add<TrackCheckPoints>("TrackCheckPoints");
    r.add<finishpoint>("finishpoint");
    r.add<firefightertrigger>("firefightertrigger");
    r.add<stonefalltrigger>("stonefalltrigger");
    r.add<CutSceneFinishPoint>("CutSceneFinishPoint");
    r.add<propsscript>("propsscript");
    r.add<randomprops>("randomprops");
    r.add<vehicleanglecheck>("vehicleanglecheck");
    r.add<vehiclehitcheck>("vehiclehitcheck");
    r.add<levelscript>("levelscript");
    r.add<cutscene>("cutscene");
    r.add<CutSceneEvent>("CutSceneEvent");
    r.add<MissionDriver>("MissionDriver");
    r.add<MiniMap>("MiniMap");
    r.add<HandOverPanel>("HandOverPanel");
    r.add<MissionKeyDriver>("MissionKeyDriver");
    r.add<VehicleRecovery>("VehicleRecovery");
}

} // namespace fl
