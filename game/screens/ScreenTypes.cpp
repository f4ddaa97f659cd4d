/*
 * Ties each screen behaviour to the text name it is known by in the class registry. A name must
 * stay the same as the one used by whatever looks the class up, so renaming a class here means
 * keeping its quoted string.
 */
#include "game/screens/ScreenTypes.h"

#include "game/screens/BuyCutsceneManager.h"
#include "game/screens/DailyReward.h"
#include "game/screens/MainMenu.h"
#include "game/screens/OnRewardedComplete.h"
#include "game/screens/RobotSelection.h"
#include "game/screens/levelSelectionScript.h"
#include "game/screens/levelstars.h"
#include "game/screens/loginScript.h"
#include "game/screens/user_Pref.h"

namespace fl {

void registerScreenTypes() {
    auto& r = ClassRegistry::instance();
    r.add<RobotSelection>("RobotSelection");
    r.add<BuyCutsceneManager>("BuyCutsceneManager");
    r.add<levelSelectionScript>("levelSelectionScript");
    r.add<levelstars>("levelstars");
    r.add<OnRewardedComplete>("OnRewardedComplete");
    r.add<MainMenu>("MainMenu");
    r.add<loginScript>("loginScript");
    r.add<user_Pref>("user_Pref");
    r.add<DailyReward>("DailyReward");
}

} // namespace fl
