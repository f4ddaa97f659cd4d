/*
 * Plays the whole game from its start-up scene, stepping frames by hand instead of waiting for
 * real time, and judges the run by the active scene, the log and the saved preferences. A test
 * launches a Game, optionally with a script of timed taps, then advances it in steps of 1/60 s.
 * Preferences live in a per-test folder, so a second launch within one test sees what the first
 * one saved.
 */
#include "app/Game.h"
#include "game/state/Splash.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fl {
namespace {

namespace fs = std::filesystem;

// The real assets, headless, in a fresh data folder.
class FirstLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        // The log outlives a single Game, and the tests search it for loaded scenes and errors, so
        // lines from an earlier test must go first.
        Log::clear();
    }

    std::unique_ptr<Game> launch(const std::string& script = "") {
        GameOptions o;
        o.dataDir = data;
        o.assetsDir = FL_TEST_ASSETS;
        if (!script.empty()) o.script = PlayScript::parse(script);
        return std::make_unique<Game>(std::move(o));
    }
    // Advances by game time counted from now, so it can be called again on the same game. The 1e-9
    // absorbs rounding in the summed steps; without it a sum just short of the end would cost one
    // extra frame.
    static void run(Game& g, double seconds) {
        const double end = g.world().time().unscaledTime + seconds;
        while (g.world().time().unscaledTime + 1e-9 < end) g.frame(1 / 60.f);
    }
    static std::string scene(Game& g) { return g.world().get<SceneManager>().activeSceneName(); }

    test::TempDir tmp{"launch"};
    // Must stay declared after tmp, since members are initialised in declaration order and this
    // path is built from it.
    fs::path data = tmp / "data";
};

TEST_F(FirstLaunch, ShowsThePrivacyPanelAndStaysInTheSplashScene) {
    auto g = launch();
    run(*g, 3);
    EXPECT_EQ(scene(*g), "Splash");
    auto* splash = g->world().findComponent<Splash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->privacyPanal->activeInHierarchy());
    EXPECT_EQ(g->prefs().getInt("FirstStart", 0), 1);
}

TEST_F(FirstLaunch, AcceptingThePanelLoadsTheGarageAboutASecondLater) {
    auto g = launch("at 0.5 click Splash.StartGame\n");
    double loadedAt = -1;
    // Gives up at 4 s; loadedAt is then still -1 and fails the lower bound below.
    while (g->world().time().unscaledTime < 4 && loadedAt < 0) {
        g->frame(1 / 60.f);
        if (scene(*g) == "Vehicle Selection") loadedAt = g->world().time().unscaledTime;
    }
    EXPECT_FALSE(test::loggedError());
    EXPECT_TRUE(Log::contains("scene \"Vehicle Selection\" loaded"));
    // The tap lands over two frames after 0.5 s, then the one-second delay.
    EXPECT_GT(loadedAt, 1.5);
    EXPECT_LT(loadedAt, 1.7);
}

TEST_F(FirstLaunch, SecondLaunchGoesOnToTheGarageByItself) {
    {
        // The inner scope destroys the first game before the second opens the same data folder.
        auto g = launch();
        run(*g, 1);
    }
    auto g = launch();
    run(*g, 1.2);
    EXPECT_EQ(scene(*g), "Vehicle Selection");
    EXPECT_FALSE(test::loggedError());
}

TEST_F(FirstLaunch, DemoTourReachesEveryScreenWithoutAnError) {
    auto g = launch("at 1 click Splash.StartGame\n"
                    "at 3 click RobotSelection.Play\n"
                    "at 7 close-ad\n"
                    "at 11 click levelSelectionScript.LevelButtonClicked 1\n"
                    "at 20 drive on\n"
                    "at 155 click GameOver.HomeBtnFun\n"
                    "at 160 close-ad\n");
    // Runs five seconds past the last scripted step, leaving time for the return to the garage.
    run(*g, 165);
    for (const char* s : {"Vehicle Selection", "Level Selection", "Game Play", "Game Over"})
        EXPECT_TRUE(Log::contains(std::string("scene \"") + s + "\" loaded")) << s;
    EXPECT_EQ(scene(*g), "Vehicle Selection");
    EXPECT_FALSE(test::loggedError());
    EXPECT_EQ(g->prefs().getInt("FirstTime", 0), 1);
    // Level 1 was really played: completed, paid above a failure's 625, level 2 unlocked.
    EXPECT_EQ(g->prefs().getString("GameOver"), "LevelCompleted");
    // Strictly more than 625, so a failure's pay alone does not pass.
    EXPECT_GT(g->prefs().getInt("TotalEarning"), 625);
    EXPECT_EQ(g->prefs().getInt("UnLockLevel"), 2);
}

} // namespace
} // namespace fl
