// Headless runs of the real game through the menu screens, as a player (or a play script) goes.
#include "MenuGame.h"
#include "game/screens/RobotSelection.h"
#include "tests/support/GameBinary.h"
#include "tests/support/Json.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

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
    // Play asks for an interstitial, which covers the garage until it is closed; the loader
    // waits under it. The level's own interstitial closes by itself after five seconds.
    launch("at 1 click Splash.StartGame\n"
           "at 3 click RobotSelection.Play\n"
           "at 7 close-ad\n"
           "at 11 click levelSelectionScript.LevelButtonClicked 1\n");
    run(21);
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
    // Plays the results screen with `script`; returns what the game logged. A way out asks for
    // the timer interstitial, whose five seconds the loader waits under.
    std::string playResults(const std::string& script, int quitAt = 16) {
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

// The results screen of the game binary, from a stored outcome to the next scene and the save.
TEST_F(ResultsBinary, EachWayOnPaysAndLeadsWhereItShould) {
    using Prefs =
        std::vector<std::pair<std::string, std::string>>; // key, JSON text ("null": absent)
    struct Case {
        const char* name;
        int level, unlocked, repeat;
        std::vector<std::array<std::string, 3>> also; // further prefs: key, kind, value
        std::string script;
        int quitAt;
        std::string leadsTo;     // the scene loaded next
        std::string neverLoaded; // "" for no such check
        Prefs after;
    };
    const Case cases[] = {
        // The granted-vehicle panel opens 2 s in; refusing it leads home a second later.
        {"the fifth first completion pays, unlocks and grants the next vehicle",
         3,
         3,
         4,
         {},
         "at 3 click GameOver.OnClickNoThanksAmbulance\n",
         16,
         "Vehicle Selection",
         "",
         {{"TotalEarning", "585"},
          {"UnLockLevel", "4"},
          {"CurrentLevel", "3"},
          {"repeatcom", "0"},
          {"Vehicle4", "1"},
          {"activecheck", "3"},
          {"ShowStartCutScene", "0"}}}, // the garage has played the cutscene
        {"Next leads through the loader to the next mission",
         3,
         3,
         1,
         {},
         "at 4 click GameOver.NextBtnFun\n",
         16,
         "Game Play",
         "",
         {{"TotalEarning", "585"},
          {"UnLockLevel", "4"},
          {"CurrentLevel", "4"},
          {"repeatcom", "2"},
          {"Vehicle4", "null"}}},
        // Completing level 20 offers no Next; a failure's paid skip does, and it leads home.
        {"Next after a paid skip of the last level leads to the garage",
         20,
         20,
         1,
         {{"GameOver", "string", "Crash"},
          {"HitOver", "string", "NotOver"},
          {"Earning", "int", "600"},
          {"Time", "int", "5"}},
         "at 3 click GameOver.SkipMissionFunction\nat 16 click GameOver.NextBtnFun\n",
         30,
         "Vehicle Selection",
         "Game Play",
         {{"TotalEarning", "625"},
          {"UnLockLevel", "20"},
          {"CurrentLevel", "20"},
          {"FreeCash", "0"},
          {"R", "\"Single\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(tmp / "data");
        std::filesystem::remove(tmp / "log.txt"); // the game appends to its log
        outcome(c.level, c.unlocked, c.repeat);
        for (const auto& [key, kind, value] : c.also) set(key, kind, value);
        const std::string log = playResults(c.script, c.quitAt);
        EXPECT_FALSE(logged(log, "error:")) << log;
        EXPECT_TRUE(logged(log, "scene \"" + c.leadsTo + "\" loaded")) << log;
        if (!c.neverLoaded.empty()) {
            EXPECT_FALSE(logged(log, "scene \"" + c.neverLoaded + "\" loaded")) << log;
        }
        const test::Json p = prefs();
        for (const auto& [key, value] : c.after) EXPECT_EQ(p[key].dump(), value) << key;
    }
}

} // namespace
} // namespace fl::test
