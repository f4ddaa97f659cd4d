#include "game/screens/OnRewardedComplete.h"

#include "game/mission/GameOver.h"
#include "game/screens/DailyReward.h"
#include "game/screens/RobotSelection.h"
#include "game/screens/levelSelectionScript.h"
#include "game/state/Coins.h"
#include "game/state/PrefRange.h"
#include "platform/prefs/PrefStore.h"

#include <limits>

namespace fl {

void OnRewardedComplete::onCreate() {
    // A second receiver leaves before touching instance or current, so both go on pointing at the
    // first.
    if (instance.alive() && instance.tryGet() != this) {
        world().destroy(object());
        return;
    }
    instance = this;
    RewardReceiver::current = this;
}

void OnRewardedComplete::GiveReward() {
    auto& prefs = world().get<PrefStore>();
    // Nothing was asked for, or it was paid already.
    if (prefs.getInt("FreeCash") != 1) return;
    const std::string kind = prefs.getString("R");
    if (kind == "Single") {
        prefs.setInt("FreeCash", 0);
        addCoins(prefs, 500);
    } else if (kind == "ComDoubleReward") {
        prefs.setInt("FreeCash", 0);
        if (GameOver* results = GameOver::instance.tryGet()) results->DoDoubleReward();
        prefs.setString("R", "Single");
    } else if (kind == "SkipMission") {
        prefs.setInt("FreeCash", 0);
        if (GameOver* results = GameOver::instance.tryGet()) results->DoSkipMission();
        prefs.setString("R", "Single");
    } else if (kind == "DailyDouble") {
        prefs.setInt("FreeCash", 0);
        // A reward never takes coins away.
        addCoins(prefs, prefInRange(prefs, "dailyRewardD", 0, 0, std::numeric_limits<int>::max()));
        DailyRewardCalendar(prefs).doublePaid();
        prefs.setString("R", "Single");
    } else if (kind == "Single1000") {
        prefs.setInt("FreeCash", 0);
        addCoins(prefs, 1000);
    } else if (kind == "UnlockCar") {
        prefs.setInt("FreeCash", 0);
        if (RobotSelection* garage = RobotSelection::instance.tryGet())
            garage->OnVideoUnlockFunction();
    }
    // An unmatched kind keeps the flag, so a further report before the next request pays "Single".
    prefs.setString("R", "Single");
    showCoins();
}

// Every coin counter on screen shows the new total at once, not at its next visit.
void OnRewardedComplete::showCoins() {
    if (RobotSelection* garage = RobotSelection::instance.tryGet()) garage->UpdateText();
    if (auto* levels = world().findComponent<levelSelectionScript>()) levels->UpdateText();
    if (auto* daily = world().findComponent<DailyReward>()) daily->Refresh();
}

void OnRewardedComplete::describe(Schema<OnRewardedComplete>& s) {
    s.op("GiveReward", &OnRewardedComplete::GiveReward);
}

} // namespace fl
