// Every place that pays coins, on a total near the 32-bit end: the total stops at the largest
// value instead of wrapping round to a debt (under the asan preset UBSan watches the sums).
#include "MenuGame.h"
#include "game/mission/GameOver.h"
#include "game/screens/OnRewardedComplete.h"
#include "game/screens/RobotSelection.h"

#include <climits>

namespace fl::test {
namespace {

// Runs a table of payments against totals close to INT_MAX and checks the stored total afterwards.
// Each case starts a scene on its own store, with the total and a finished mission already saved,
// since the Game Over screen pays as it starts. The other payments are triggered by a call once
// the scene is up. Two cases stay far below the limit, so that a payment that simply jumped to
// INT_MAX would fail too.
class CoinOverflow : public MenuGame {
  public:
    using MenuGame::prefs;
};

TEST_F(CoinOverflow, EveryPaymentStopsAtTheLargestTotal) {
    // Builds the payment for one reward kind: the kind goes in R and the FreeCash flag is raised
    // before GiveReward, the same two keys the garage's video buttons write.
    const auto video = [](const char* kind) {
        return [kind](CoinOverflow& t) {
            t.prefs().setString("R", kind);
            t.prefs().setInt("FreeCash", 1);
            OnRewardedComplete::instance->GiveReward();
        };
    };
    struct Case {
        const char* name;
        const char* scene;
        int total;
        std::function<void(CoinOverflow&)> pay; // empty: the screen's start pays
        int expected;
    } cases[] = {
        {"a 150-coin mission", "Game Over", 2147483600, {}, INT_MAX},
        {"a mission on the largest total", "Game Over", INT_MAX, {}, INT_MAX},
        {"a mission that fits", "Game Over", 1000, {}, 1150},
        {"the doubled pay", "Game Over", 2147483600,
         [](CoinOverflow&) { GameOver::instance->DoDoubleReward(); }, INT_MAX},
        {"the 500-coin video", "Vehicle Selection", INT_MAX - 499, video("Single"), INT_MAX},
        {"the 1000-coin video", "Vehicle Selection", INT_MAX - 10, video("Single1000"), INT_MAX},
        {"the daily double", "Vehicle Selection", INT_MAX, video("DailyDouble"), INT_MAX},
        {"free cash", "Vehicle Selection", INT_MAX - 50,
         [](CoinOverflow&) { RobotSelection::instance->FreeCash(); }, INT_MAX},
        {"free cash that fits", "Vehicle Selection", 7,
         [](CoinOverflow&) { RobotSelection::instance->FreeCash(); }, 107},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.reset();
        dataName = "case" + std::to_string(n++);
        Log::clear();
        start(c.scene, [&](PrefStore& p) {
            p.setString("GameOver", "LevelCompleted");
            p.setInt("CurrentLevel", 2);
            p.setInt("UnLockLevel", 5);
            p.setInt("Earning", 100);
            p.setInt("Time", 10);
            p.setInt("dailyRewardD", 900);
            p.setInt("TotalEarning", c.total);
        });
        // The Game Over start has already paid once by now, which would leave the total at INT_MAX
        // and prove nothing. Putting 2147483600 back leaves room for 47 coins, so the doubled pay
        // itself has to reach the limit.
        if (c.pay) {
            prefs().setInt("TotalEarning", c.total);
            c.pay(*this);
        }
        EXPECT_EQ(prefs().getInt("TotalEarning"), c.expected);
        EXPECT_FALSE(errorLogged()) << firstError();
    }
}

} // namespace
} // namespace fl::test
