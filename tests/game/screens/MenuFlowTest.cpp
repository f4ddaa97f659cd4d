// Headless runs of the real game through the menu screens, as a player (or a play script) goes.
#include "MenuGame.h"
#include "game/screens/RobotSelection.h"
#include "tests/support/GameBinary.h"
#include "tests/support/Json.h"

#include <fstream>

namespace fl::test {
namespace {

class MenuFlow : public MenuGame {
  protected:
    // A run from the splash scene, as a first launch.
    void launch(const std::string& script) {
        GameOptions o;
        o.dataDir = tmp / dataName;
        o.assetsDir = FL_TEST_ASSETS;
        o.script = PlayScript::parse(script);
        game = std::make_unique<Game>(std::move(o));
    }
};

TEST_F(MenuFlow, FirstLaunchThroughGarageAndLevelSelectionIntoTheFirstMission) {
    // Play asks for an interstitial, which is still up when the level selection arrives.
    launch("at 1 click Splash.StartGame\n"
           "at 3 click RobotSelection.Play\n"
           "at 7 close-ad\n"
           "at 7.5 click levelSelectionScript.LevelButtonClicked 1\n");
    run(12);
    EXPECT_TRUE(Log::contains("scene \"Vehicle Selection\" loaded"));
    EXPECT_TRUE(Log::contains("scene \"Level Selection\" loaded"));
    EXPECT_TRUE(Log::contains("scene \"Game Play\" loaded"));
    EXPECT_EQ(sceneName(), "Game Play");
    EXPECT_EQ(prefs().getInt("CurrentLevel"), 1);
    EXPECT_EQ(prefs().getInt("Vehicle"), 1);
    EXPECT_EQ(prefs().getInt("UnLockLevel"), 1);
    EXPECT_EQ(prefs().getInt("LevelStar29", 7), -1);
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(MenuFlow, RewardedVideoInTheGaragePaysFiveHundredOnce) {
    launch("at 1 click Splash.StartGame\n"
           "at 6 click RobotSelection.WatchVideo\n");
    run(30);
    EXPECT_EQ(sceneName(), "Vehicle Selection");
    EXPECT_EQ(prefs().getInt("TotalEarning"), 500);
    EXPECT_EQ(prefs().getInt("FreeCash"), 0);
    EXPECT_EQ(prefs().getString("R"), "Single");
    EXPECT_EQ(RobotSelection::instance->totalEarningText->text, "500");
    EXPECT_EQ(RobotSelection::instance->totalEarningText1->text, "500");
    run(20);
    EXPECT_EQ(prefs().getInt("TotalEarning"), 500);
    EXPECT_FALSE(errorLogged()) << firstError();
}

// The game binary, as QA drives it: outcome keys written with `firelane prefs set`, the results
// screen started directly, Next pressed by a play script.
BinaryRun binary(const std::string& args) {
    return runGame(args);
}

class ResultsBinary : public ::testing::Test {
  protected:
    std::string data() { return "--data-dir '" + (tmp / "data").string() + "'"; }
    void set(const std::string& key, const std::string& kind, const std::string& value) {
        ASSERT_EQ(binary("prefs set " + key + " " + kind + " '" + value + "' " + data()).status, 0);
    }
    test::Json prefs() {
        BinaryRun r = binary("prefs " + data());
        EXPECT_EQ(r.status, 0) << r.out;
        return test::Json::parse(r.out.substr(r.out.find('{')));
    }
    // Plays the results screen with `script`; returns what the game logged.
    std::string playResults(const std::string& script, int quitAt = 10) {
        std::ofstream(tmp / "script.txt") << script << "at " << quitAt << " quit\n";
        BinaryRun r =
            binary("--headless " + data() + " --scene 'Game Over' --script '" +
                   (tmp / "script.txt").string() + "' --log '" + (tmp / "log.txt").string() + "'");
        EXPECT_EQ(r.status, 0) << r.out;
        std::ifstream in(tmp / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void outcome(int level, int unlocked, int repeat) {
        set("GameOver", "string", "LevelCompleted");
        set("Earning", "int", "400");
        set("Time", "int", "37");
        set("Stars", "int", "2");
        set("CurrentLevel", "int", std::to_string(level));
        set("UnLockLevel", "int", std::to_string(unlocked));
        set("repeatcom", "int", std::to_string(repeat));
        set("Vehicle2", "int", "1");
        set("Vehicle3", "int", "1");
        set("Vehicle", "int", "2"); // what the garage chose before the mission
    }
    // An error counts at the start of a line only: the ad networks' status lines say
    // "failed to load with error: ...".
    static bool logged(const std::string& log, const std::string& line) {
        if (line.rfind("error:", 0) == 0)
            return log.rfind(line, 0) == 0 || log.find("\n" + line) != std::string::npos;
        return log.find(line) != std::string::npos;
    }
    TempDir tmp{"results-bin"};
};

TEST_F(ResultsBinary, FifthFirstCompletionPaysUnlocksAndGrantsTheNextVehicle) {
    outcome(3, 3, 4);
    // The granted-vehicle panel opens 2 s in; refusing it leads home a second later.
    std::string log = playResults("at 3 click GameOver.OnClickNoThanksAmbulance\n");
    EXPECT_TRUE(logged(log, "scene \"Vehicle Selection\" loaded")) << log;
    EXPECT_FALSE(logged(log, "error:")) << log;
    auto p = prefs();
    EXPECT_EQ(p["TotalEarning"], 585);
    EXPECT_EQ(p["UnLockLevel"], 4);
    EXPECT_EQ(p["CurrentLevel"], 3);
    EXPECT_EQ(p["repeatcom"], 0);
    EXPECT_EQ(p["Vehicle4"], 1);
    EXPECT_EQ(p["activecheck"], 3);
    EXPECT_EQ(p["ShowStartCutScene"], 0); // the garage has played the cutscene
}

TEST_F(ResultsBinary, NextLeadsThroughTheLoaderToTheNextMission) {
    outcome(3, 3, 1);
    std::string log = playResults("at 4 click GameOver.NextBtnFun\n");
    EXPECT_TRUE(logged(log, "scene \"Game Play\" loaded")) << log;
    EXPECT_FALSE(logged(log, "error:")) << log;
    auto p = prefs();
    EXPECT_EQ(p["TotalEarning"], 585);
    EXPECT_EQ(p["UnLockLevel"], 4);
    EXPECT_EQ(p["CurrentLevel"], 4);
    EXPECT_EQ(p["repeatcom"], 2);
    EXPECT_FALSE(p.contains("Vehicle4"));
}

TEST_F(ResultsBinary, NextAfterAPaidSkipOfTheLastLevelLeadsToTheGarage) {
    outcome(20, 20, 1);
    set("GameOver", "string", "Crash");
    set("HitOver", "string", "NotOver");
    set("Earning", "int", "600");
    set("Time", "int", "5");
    // Completing level 20 offers no Next; a failure's paid skip does, and it leads home.
    std::string log = playResults("at 3 click GameOver.SkipMissionFunction\n"
                                  "at 16 click GameOver.NextBtnFun\n",
                                  22);
    EXPECT_FALSE(logged(log, "error:")) << log;
    EXPECT_TRUE(logged(log, "scene \"Vehicle Selection\" loaded")) << log;
    EXPECT_FALSE(logged(log, "scene \"Game Play\" loaded")) << log;
    auto p = prefs();
    EXPECT_EQ(p["TotalEarning"], 625);
    EXPECT_EQ(p["UnLockLevel"], 20);
    EXPECT_EQ(p["CurrentLevel"], 20);
    EXPECT_EQ(p["FreeCash"], 0);
    EXPECT_EQ(p["R"], "Single");
}

} // namespace
} // namespace fl::test
