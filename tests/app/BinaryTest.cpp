// Runs the game binary as a user would: exit statuses, the prefs command, check-scenes.
#include "tests/support/GameBinary.h"
#include "tests/support/Json.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using Result = fl::test::BinaryRun;
Result run(const std::string& args) {
    return fl::test::runGame(args);
}

class Binary : public ::testing::Test {
  protected:
    // Quotes a path so that spaces in it do not split the argument. A path that itself contains a
    // single quote would end the quoting early.
    std::string q(const fs::path& p) { return "'" + p.string() + "'"; }
    fl::test::TempDir tmp{"bin"};
    // Refers into tmp, so it has to be declared after it.
    const fs::path& dir = tmp.path();
};

TEST_F(Binary, HeadlessRunWritesFirstStartAndPrefsPrintsJson) {
    auto data = dir / "data";
    auto r = run("--headless --data-dir " + q(data) + " --seconds 3");
    ASSERT_EQ(r.status, 0) << r.out;
    auto p = run("prefs --data-dir " + q(data));
    ASSERT_EQ(p.status, 0) << p.out;
    // Takes the text from the first '{' to the last '}', both included, so other output printed
    // around the JSON does not disturb the parser. The value is read by a second process, which
    // shows that the first run saved it in the data folder.
    auto json = fl::test::Json::parse(
        p.out.substr(p.out.find('{'), p.out.rfind('}') + 1 - p.out.find('{')));
    EXPECT_EQ(json["FirstStart"], 1);
}

TEST_F(Binary, PrefsSetWritesEachKindAndPrintsThemSorted) {
    auto data = q(dir / "data");
    ASSERT_EQ(run("prefs set Time int 37 --data-dir " + data).status, 0);
    ASSERT_EQ(run("prefs set Sound float -20 --data-dir " + data).status, 0);
    ASSERT_EQ(run("prefs set GameOver string LevelCompleted --data-dir " + data).status, 0);
    // An int takes no fraction. The listing below still has Time at 37, so the refused command
    // changed nothing.
    EXPECT_EQ(run("prefs set Time int 3.5 --data-dir " + data).status, 2);
    auto p = run("prefs --data-dir " + data);
    // Written in the order Time, Sound, GameOver and listed by name. The float keeps its ".0"
    // although it is whole, which sets it apart from an int.
    EXPECT_NE(p.out.find("\"GameOver\": \"LevelCompleted\",\n  \"Sound\": -20.0,\n  \"Time\": 37"),
              std::string::npos)
        << p.out;
}

TEST_F(Binary, UnreadableScriptLineStopsTheRunWithStatusTwo) {
    // The first line is valid and would end the run with status 0 after a second. Status 2
    // therefore shows that the whole script is read before any of it is played.
    std::ofstream(dir / "bad.txt") << "at 1 quit\nat 2 fly away\n";
    auto r = run("--headless --data-dir " + q(dir / "data") + " --script " + q(dir / "bad.txt"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(":2: unknown action"), std::string::npos) << r.out;
}

// A file named on the command line that cannot serve stops the run before it starts.
TEST_F(Binary, AScriptOrLogThatCannotBeUsedExitsTwoSayingWhy) {
    fs::create_directories(dir / "scripts");
    // A folder and /dev/zero can both be opened by name, but neither works as a script. /dev/zero
    // has no end, so reading has to stop at a size limit. Line number 0 in the messages means that
    // the fault is in the file as a whole and not in one of its lines.
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"--script " + q(dir / "scripts"), "scripts:0: " + dir.string() + "/scripts is a folder"},
        {"--script /dev/zero --seconds 1", "/dev/zero:0: /dev/zero is over 16 MB"},
        {"--seconds 1 --log " + q(dir / "no-such-folder" / "game.log"),
         "error: --log: cannot write to " + (dir / "no-such-folder" / "game.log").string() +
             " (No such file or directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto r = run("--headless --data-dir " + q(dir / "data") + " " + c.args);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

// A refused click says which argument it had without writing all of it into the log.
TEST_F(Binary, ARefusedClickCutsALongArgument) {
    const std::string arg(60000, 'a');
    std::ofstream(dir / "long.txt")
        << "at 0.5 click Splash.StartGame \"" << arg << "\"\nat 1 quit\n";
    auto r = run("--headless --data-dir " + q(dir / "data") + " --script " + q(dir / "long.txt"));
    // A refused click is logged as an error but does not stop the script, so the quit at 1 s still
    // ends the run with status 0.
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 2000);
    const auto at = r.out.find("error: click Splash.StartGame refused: ");
    ASSERT_NE(at, std::string::npos) << r.out.substr(0, 2000);
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_LT(line.size(), 600u) << line;
    // The cut argument ends in an ellipsis character, followed by a bracket.
    EXPECT_NE(line.find("aaaa\u2026 ("), std::string::npos) << line;
    // Every line is measured, not just the refusal, because the log also repeats script actions as
    // they run, and the long argument could get in that way.
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
        EXPECT_LT(l.size(), 1000u) << "a line of the log is too long: " << l.substr(0, 100);
}

TEST_F(Binary, QuitInAScriptEndsTheRunWithStatusZero) {
    // There is no --seconds here, so the quit is the only end that the command asks for.
    std::ofstream(dir / "quit.txt") << "at 0.5 quit\n";
    auto r = run("--headless --data-dir " + q(dir / "data") + " --script " + q(dir / "quit.txt"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("script: at 0.5 quit"), std::string::npos);
}

TEST_F(Binary, CheckScenesPassesShippedAssetsAndNamesTheBrokenReference) {
    auto good = run(std::string("check-scenes --assets ") + FL_TEST_ASSETS);
    EXPECT_EQ(good.status, 0) << good.out;

    // The damage is done to a copy; the shipped assets are only read.
    fs::copy(FL_TEST_ASSETS, dir / "assets", fs::copy_options::recursive);
    auto file = dir / "assets" / "scenes" / "splash.json";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Closed before the same file is opened again for writing.
    in.close();
    const std::string link = "\"privacyPanal\": \"privacy\"";
    auto at = text.find(link);
    // Without this stop, replace() would throw on the npos position if the scene no longer had
    // this link.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, link.size(), "\"privacyPanal\": \"nowhere\"");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // game reads it.
    std::ofstream(file) << text;
    auto bad = run("check-scenes --assets " + q(dir / "assets"));
    EXPECT_NE(bad.status, 0);
    // The message is checked in two pieces, leaving out the object's index, so adding objects to
    // the scene does not break the test.
    EXPECT_NE(bad.out.find("error: splash.json: objects["), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("].fields.privacyPanal: "), std::string::npos) << bad.out;
}

// Numbers a user types that are not finite are refused with exit 2 and the text as typed; the
// store keeps what it had.
TEST_F(Binary, NonFiniteNumbersExitTwoNamingTheText) {
    const std::string data = q(dir / "data");
    ASSERT_EQ(run("prefs set Sound float 0.5 --data-dir " + data).status, 0);
    // 1e39 is an ordinary number as a double but lies above the largest float, about 3.4e38, so it
    // would turn infinite when stored.
    for (const char* v : {"nan", "inf", "-inf", "1e39"}) {
        SCOPED_TRACE(v);
        auto r = run(std::string("prefs set Sound float ") + v + " --data-dir " + data);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(std::string("\"") + v + "\""), std::string::npos) << r.out;
    }
    EXPECT_NE(run("prefs --data-dir " + data).out.find("\"Sound\": 0.5"), std::string::npos);
    for (const char* v : {"nan", "inf"}) {
        SCOPED_TRACE(v);
        auto r = run(std::string("--headless --data-dir ") + data + " --seconds " + v);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(v), std::string::npos) << r.out;
    }
    // The third way in for a number: a script's time follows the same rule as the prefs value and
    // --seconds.
    std::ofstream(dir / "nan.txt") << "at nan quit\n";
    auto r = run("--headless --data-dir " + data + " --script " + q(dir / "nan.txt"));
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("1: \"nan\" is not a time"), std::string::npos) << r.out;
}

TEST_F(Binary, UnknownSceneExitsTwoListingTheScenes) {
    auto r = run("--headless --data-dir " + q(dir / "data") + " --seconds 1 --scene Nowhere");
    EXPECT_EQ(r.status, 2) << r.out;
    // The unknown name has to be repeated along with all five scenes that could have been meant.
    for (const char* name : {"\"Nowhere\"", "\"Splash\"", "\"Vehicle Selection\"",
                             "\"Level Selection\"", "\"Game Play\"", "\"Game Over\""})
        EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.db")); // nothing ran
    // The counterpart: a scene that exists, with a space in its name, starts directly and ends
    // normally.
    auto good =
        run("--headless --data-dir " + q(dir / "data") + " --seconds 0.1 --scene " + "'Game Over'");
    EXPECT_EQ(good.status, 0) << good.out;
}

// An asset folder that is not there is a command line that cannot be used, for a run and for
// the check alike; nothing runs.
TEST_F(Binary, MissingAssetFolderExitsTwoNamingIt) {
    std::ofstream(dir / "a-file") << "not a folder\n";
    // One path does not exist and the other exists but is a file. With the two commands below that
    // makes four combinations, and all must give the same message.
    for (const fs::path& assets : {dir / "no-such-folder", dir / "a-file"}) {
        SCOPED_TRACE(assets.string());
        for (const std::string& cmd : {"--headless --data-dir " + q(dir / "data") + " --seconds 1",
                                       std::string("check-scenes")}) {
            auto r = run(cmd + " --assets " + q(assets));
            EXPECT_EQ(r.status, 2) << r.out;
            EXPECT_NE(r.out.find("error: --assets: \"" + assets.string() + "\" is not a folder"),
                      std::string::npos)
                << r.out;
        }
    }
    // The data folder was named in the game runs above, so a missing prefs.db shows that they
    // stopped before storing anything.
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.db"));
}

// A run can end with the frame that loads a scene: the splash's start button leads to the
// garage, well before the run's 60 s are up.
TEST_F(Binary, UntilSceneEndsTheRunWhenThatSceneLoads) {
    std::ofstream(dir / "start.txt") << "at 1 click Splash.StartGame\n";
    auto r = run("--headless --data-dir " + q(dir / "data") + " --script " + q(dir / "start.txt") +
                 " --seconds 60 --stats --until-scene 'Vehicle Selection'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("scene \"Vehicle Selection\" loaded"), std::string::npos) << r.out;
    const auto at = r.out.find("stats: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Skips the 7 characters of "stats: " and reads the number that follows. The limit of 600
    // frames is ten seconds at 60 frames a second; the full 60 seconds would take 3600.
    EXPECT_LT(std::stoi(r.out.substr(at + 7)), 10 * 60) << r.out; // frames run
    // A name that matches no scene is refused at the start, as otherwise the run could never meet
    // its end condition.
    auto typo = run("--headless --data-dir " + q(dir / "data") + " --until-scene Nowhere");
    EXPECT_EQ(typo.status, 2) << typo.out;
    EXPECT_NE(typo.out.find("--until-scene: there is no scene \"Nowhere\""), std::string::npos)
        << typo.out;
}

// The level list's later pages are scrolled out of view: a script cannot press their buttons.
TEST_F(Binary, LevelButtonsOnAPageOutOfViewAreRefusedOffScreen) {
    // Levels 9 and 5 are on later pages and level 1 is on the page in view, so the first two
    // clicks must be refused and the third must not.
    std::ofstream(dir / "levels.txt") << "at 0.5 click levelSelectionScript.LevelButtonClicked 9\n"
                                         "at 0.6 click levelSelectionScript.LevelButtonClicked 5\n"
                                         "at 0.7 click levelSelectionScript.LevelButtonClicked 1\n"
                                         "at 1 quit\n";
    auto r = run("--headless --data-dir " + q(dir / "data") +
                 " --scene 'Level Selection' --script " + q(dir / "levels.txt"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("LevelButtonClicked refused: control Level 9 is off screen"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("LevelButtonClicked refused: control Level 5 is off screen"),
              std::string::npos)
        << r.out;
    // A refusal of the third click would contain "Level 1 is off screen", so the absence of this
    // text means that the click was accepted.
    EXPECT_EQ(r.out.find("Level 1 is"), std::string::npos) << r.out;
}

} // namespace
