#include "app/PlayScript.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(PlayScript, ReadsEveryActionWithItsArgument) {
    auto s = PlayScript::parse("# a comment\n"
                               "\n"
                               "at 1.5 click RobotSelection.Play\n"
                               "at 8 click levelSelectionScript.LevelButtonClicked 3\n"
                               "at 8 click SceneLink.Go \"Level Selection\"\n"
                               "at 9 click Slider.Set 0.25\n"
                               "at 10 key escape\n"
                               "at 12 drive on\n"
                               "at 13 drive off\n"
                               "at 14 close-ad\n"
                               "at 20 quit\n");
    ASSERT_EQ(s.actions.size(), 9u);
    using K = ScriptAction::Kind;
    EXPECT_EQ(s.actions[0].kind, K::Click);
    EXPECT_EQ(s.actions[0].className, "RobotSelection");
    EXPECT_EQ(s.actions[0].op, "Play");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.actions[0].arg));
    EXPECT_DOUBLE_EQ(s.actions[0].at, 1.5);
    EXPECT_EQ(std::get<int>(s.actions[1].arg), 3);
    EXPECT_EQ(std::get<std::string>(s.actions[2].arg), "Level Selection");
    EXPECT_FLOAT_EQ(std::get<float>(s.actions[3].arg), 0.25f);
    EXPECT_EQ(s.actions[4].kind, K::Key);
    EXPECT_TRUE(s.actions[5].on);
    EXPECT_FALSE(s.actions[6].on);
    EXPECT_EQ(s.actions[7].kind, K::CloseAd);
    EXPECT_EQ(s.actions[8].kind, K::Quit);
    EXPECT_EQ(s.actions[8].line, 11);
}

TEST(PlayScript, FirstBadLineStopsWithItsNumber) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"at 1 quit\nclick Splash.StartGame\n", "2: expected"},
        {"at x quit\n", "1: \"x\" is not a time"},
        {"at -1 quit\n", "1: \"-1\" is not a time"},
        {"at 2 quit\nat 1 quit\n", "2: times must not go backwards"},
        {"at 1 click Splash\n", "1: click needs Class.Operation"},
        {"at 1 click .Op\n", "1: click needs Class.Operation"},
        {"at 1 key space\n", "1: unknown key"},
        {"at 1 drive fast\n", "1: unknown action"},
        {"at 1 jump\n", "1: unknown action"},
        {"# fine\nat 1 quit now\n", "2: unknown action"},
    };
    for (auto c : cases) {
        try {
            PlayScript::parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

// '#' starts a comment wherever it stands outside a quoted string.
TEST(PlayScript, HashOutsideQuotesStartsAComment) {
    using K = ScriptAction::Kind;
    const struct {
        const char* line;
        K kind;
        OpArg arg;
    } cases[] = {
        {"at 1 quit # x", K::Quit, {}},
        {"at 1 quit#x", K::Quit, {}},
        {"at 1 click Splash.StartGame # accept", K::Click, {}},
        {"at 1 click levelSelectionScript.LevelButtonClicked 3 # level 3", K::Click, 3},
        {"at 1 click SceneLink.Go \"Level # Selection\" # quoted", K::Click,
         std::string("Level # Selection")},
        {"at 1 key escape\t# back", K::Key, {}},
        {"at 1 drive on #", K::Drive, {}},
        {"at 1 close-ad ## twice", K::CloseAd, {}},
        {"   # only a comment\nat 1 quit", K::Quit, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PlayScript s;
        ASSERT_NO_THROW(s = PlayScript::parse(c.line));
        ASSERT_EQ(s.actions.size(), 1u);
        EXPECT_EQ(s.actions[0].kind, c.kind);
        EXPECT_EQ(s.actions[0].arg, c.arg);
    }
}

// Times and click arguments that are not finite numbers are refused with the text as written.
TEST(PlayScript, NonFiniteNumbersAreRefused) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"at nan quit\n", "1: \"nan\" is not a time"},
        {"at inf quit\n", "1: \"inf\" is not a time"},
        {"at 1 quit\nat infinity quit\n", "2: \"infinity\" is not a time"},
        {"at 1e400 quit\n", "1: \"1e400\" is not a time"},
        {"at 1 click Slider.Set nan\n", "1: \"nan\" is not a finite number"},
        {"at 1 click Slider.Set -inf\n", "1: \"-inf\" is not a finite number"},
        {"at 1 click Slider.Set 1e39\n", ""}, // beyond a float: read as the string "1e39"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (!*c.expected) {
            EXPECT_NO_THROW(PlayScript::parse(c.text));
            continue;
        }
        try {
            PlayScript::parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

// A file that is no script is refused before it is read whole: a folder, an endless device, a
// file past the size limit, a line past the line limit. The limits themselves are fine.
TEST(PlayScript, FilesBeyondTheLimitsAreRefused) {
    test::TempDir dir("script-limits");
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    const std::string longest(PlayScript::kMaxLine - 20, 'x');
    const std::string click = "at 1 click A.B \"" + longest + "\"\n";
    // As big as a script may be: long comment lines, then the click.
    const std::string comment = "# " + std::string(PlayScript::kMaxLine - 3, 'y') + "\n";
    std::string biggest;
    while (biggest.size() + comment.size() + click.size() <= PlayScript::kMaxBytes)
        biggest += comment;
    biggest += std::string(PlayScript::kMaxBytes - biggest.size() - click.size(), '\n') + click;
    const struct {
        std::string path;
        const char* expected; // "": read
    } cases[] = {
        {dir.path().string(), "0: "},
        {"/dev/zero", "0: /dev/zero is over 16 MB"},
        {write("big.txt", std::string(PlayScript::kMaxBytes + 1, '\n')), "0: "},
        {write("long.txt",
               "at 1 quit\nat 2 click A.B \"" + std::string(PlayScript::kMaxLine, 'x') + "\"\n"),
         "2: the line is "},
        {write("at-limits.txt", biggest), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (!*c.expected) {
            PlayScript s;
            ASSERT_NO_THROW(s = PlayScript::load(c.path));
            ASSERT_EQ(s.actions.size(), 1u);
            EXPECT_EQ(std::get<std::string>(s.actions[0].arg), longest);
            continue;
        }
        try {
            PlayScript::load(c.path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace fl
