// The reward dispatcher: what each reward kind pays, once, on whichever screen is loaded.
#include "MenuGame.h"
#include "game/mission/GameOver.h"
#include "game/screens/OnRewardedComplete.h"
#include "game/screens/RobotSelection.h"
#include "game/screens/levelSelectionScript.h"
#include "platform/ui/Label.h"

namespace fl::test {
namespace {

// Drives the reward dispatcher by hand: a test puts a reward kind in "R" and raises the FreeCash
// flag, calls GiveReward as a video report would, and compares the coins, the flag and the kind
// left in the store. The flag is what makes a payment happen once, since a paying report lowers it
// and the next one finds it down. Other tests follow the effects on the loaded screen, such as
// coin labels and vehicle locks, and the dispatcher's own life across scenes. The dispatcher
// exists only once start() has brought the game up.
class Reward : public MenuGame {
  protected:
    OnRewardedComplete& dispatcher() { return OnRewardedComplete::instance.get(); }
    // A video asked for with reward kind `kind`, as the facade leaves the store.
    void requested(const std::string& kind) {
        prefs().setString("R", kind);
        prefs().setInt("FreeCash", 1);
    }
    int coins() { return prefs().getInt("TotalEarning"); }
};

TEST_F(Reward, EachKindPaysWhatItSaysAndResetsTheKind) {
    struct Case {
        const char* kind;
        int coins;         // added to 1000
        int freeCashAfter; // an unmatched kind keeps the flag
    } cases[] = {
        {"Single", 500, 0},
        {"Single1000", 1000, 0},
        {"DailyDouble", 300, 0},
        {"ComDoubleReward", 0, 0},
        {"SkipMission", 0, 0},
        {"UnlockCar", 0, 0},
        {"No", 0, 1},
        {"CompDouble", 0, 1},
        {"", 0, 1},
        {"single", 0, 1},
    };
    // One game serves all the cases, so the loop has to put the coins and the request back each
    // time.
    start("Vehicle Selection");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        prefs().setInt("TotalEarning", 1000);
        // DailyDouble pays the amount stored here and not a fixed one, hence the 300 in the table.
        prefs().setInt("dailyRewardD", 300);
        requested(c.kind);
        dispatcher().GiveReward();
        EXPECT_EQ(coins(), 1000 + c.coins);
        // Kinds are matched exactly, so "single" in lower case pays nothing and leaves the flag at
        // 1.
        EXPECT_EQ(prefs().getInt("FreeCash"), c.freeCashAfter);
        // The kind falls back to "Single" even when nothing matched, which decides what the next
        // report pays.
        EXPECT_EQ(prefs().getString("R"), "Single");
    }
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(Reward, TwoReportsForOneVideoPayOnce) {
    start("Vehicle Selection");
    requested("Single");
    dispatcher().GiveReward();
    // The first report lowered FreeCash, so this one finds nothing owed and the total stays at
    // 500.
    dispatcher().GiveReward();
    EXPECT_EQ(coins(), 500);
    // Nothing asked for at all: nothing paid.
    dispatcher().GiveReward();
    EXPECT_EQ(coins(), 500);
}

TEST_F(Reward, UnmatchedKindLeavesTheFlagSoALaterReportPaysSingle) {
    start("Vehicle Selection");
    requested("No");
    dispatcher().GiveReward();
    EXPECT_EQ(prefs().getInt("FreeCash"), 1);
    EXPECT_EQ(prefs().getString("R"), "Single");
    EXPECT_EQ(coins(), 0);
    // No new request is made here: the flag left up and the kind reset to "Single" are enough for
    // this report to pay 500.
    dispatcher().GiveReward();
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(prefs().getInt("FreeCash"), 0);
}

TEST_F(Reward, SingleRefreshesTheLoadedScreensCoinLabels) {
    start("Level Selection", [](PrefStore& p) { p.setInt("TotalEarning", 250); });
    auto& screen = one<levelSelectionScript>();
    ASSERT_EQ(screen.cashText->text, "250");
    requested("Single");
    dispatcher().GiveReward();
    // 250 from the store plus 500 for the video; no frame runs in between, so the label is
    // refreshed within GiveReward itself.
    EXPECT_EQ(screen.cashText->text, "750");
    EXPECT_EQ(screen.StoreText->text, "750");
    // Every payment shows at once, the thousand-coin video's too.
    requested("Single1000");
    dispatcher().GiveReward();
    EXPECT_EQ(coins(), 1750);
    EXPECT_EQ(screen.cashText->text, "1750");
}

TEST_F(Reward, SingleRefreshesBothGarageLabels) {
    start("Vehicle Selection");
    requested("Single");
    dispatcher().GiveReward();
    auto& garage = RobotSelection::instance.get();
    EXPECT_EQ(garage.totalEarningText->text, "500");
    EXPECT_EQ(garage.totalEarningText1->text, "500");
}

TEST_F(Reward, UnlockCarOwnsTheVehicleTheGarageShows) {
    // activecheck counts vehicles from 0 and the ownership keys from 1, so showing 6 means that
    // Vehicle7 is the one to be granted.
    start("Vehicle Selection", [](PrefStore& p) { p.setInt("activecheck", 6); });
    // The vehicle must start out locked, or the check after the reward would pass without the
    // reward doing anything.
    ASSERT_TRUE(RobotSelection::instance->isLocked_Player);
    requested("UnlockCar");
    dispatcher().GiveReward();
    EXPECT_EQ(prefs().getInt("Vehicle7"), 1);
    EXPECT_FALSE(RobotSelection::instance->isLocked_Player);
}

TEST_F(Reward, ResultsRewardsAfterLeavingTheResultsScreenClearTheFlagAndGrantNothing) {
    start("Vehicle Selection", [](PrefStore& p) { p.setInt("UnLockLevel", 4); });
    // Both kinds act on the results screen, which is not loaded here. The request is still used
    // up, so it cannot pay out later on another screen.
    for (const char* kind : {"ComDoubleReward", "SkipMission"}) {
        requested(kind);
        dispatcher().GiveReward();
        EXPECT_EQ(prefs().getInt("FreeCash"), 0) << kind;
        EXPECT_EQ(prefs().getString("R"), "Single") << kind;
    }
    EXPECT_EQ(coins(), 0);
    // A skipped mission could have unlocked level 5; the stored 4 shows that it did not.
    EXPECT_EQ(prefs().getInt("UnLockLevel"), 4);
    EXPECT_FALSE(GameOver::instance.alive());
}

TEST_F(Reward, TheDispatcherOutlivesSceneSwitchesAndASecondOneRemovesItself) {
    start("Vehicle Selection");
    OnRewardedComplete* first = OnRewardedComplete::instance.tryGet();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(click("RobotSelection", "Play"), "");
    ASSERT_GT(runUntilScene("Level Selection"), 0);
    // The same pointer after the switch means the dispatcher was carried over and not replaced by
    // a new one.
    EXPECT_EQ(OnRewardedComplete::instance.tryGet(), first);
    SceneObject& extra = world().createObject("Second Dispatcher");
    extra.add<OnRewardedComplete>();
    // One frame is enough for the newcomer to find the instance taken and remove itself.
    game->frame(kDt);
    EXPECT_EQ(OnRewardedComplete::instance.tryGet(), first);
    // The whole object has to be gone, not just its component, so the search goes by object name.
    for (auto& o : world().objects()) EXPECT_NE(o->name(), "Second Dispatcher");
}

} // namespace
} // namespace fl::test
