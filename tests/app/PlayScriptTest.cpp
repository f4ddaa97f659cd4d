/*
 * Checks the play-script language from both sides: text is parsed or loaded into a list of timed
 * actions, and events are written out as text and parsed back. Tables of cases drive most tests,
 * so a new rule usually needs one new row. A refusal is a std::runtime_error whose message begins
 * with the number of the bad line, and the tests compare just the beginning of that message.
 * Recordings are the same language under a header line, which changes how an unfinished last line
 * and the end of the run are treated.
 */
#include "app/PlayScript.h"
#include "tests/support/TempDir.h"

#include <charconv>
#include <fstream>
#include <gtest/gtest.h>

namespace fl {
namespace {

// Twelve lines give ten actions: the comment and the blank line add none, yet both count when
// lines are numbered.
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
                               "at 20 quit\n"
                               "at 21 drive keys\n");
    // An ASSERT, since every check below indexes into the list and a shorter one would be read
    // past its end.
    ASSERT_EQ(s.actions.size(), 10u);
    using K = ScriptAction::Kind;
    EXPECT_EQ(s.actions[0].kind, K::Click);
    EXPECT_EQ(s.actions[0].className, "RobotSelection");
    EXPECT_EQ(s.actions[0].op, "Play");
    // The argument's type follows from how it is written: nothing gives monostate, 3 an int, a
    // quoted text a string and 0.25 a float. The std::get calls below throw if another type is
    // held, so they check the type along with the value.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.actions[0].arg));
    EXPECT_DOUBLE_EQ(s.actions[0].at, 1.5);
    EXPECT_EQ(std::get<int>(s.actions[1].arg), 3);
    EXPECT_EQ(std::get<std::string>(s.actions[2].arg), "Level Selection");
    EXPECT_FLOAT_EQ(std::get<float>(s.actions[3].arg), 0.25f);
    EXPECT_EQ(s.actions[4].kind, K::Key);
    EXPECT_TRUE(s.actions[5].on);
    EXPECT_FALSE(s.actions[6].on);
    EXPECT_FALSE(s.actions[5].keys);
    // "drive keys" sets both flags, while "drive on" sets on alone, so code that looks only at on
    // cannot tell the two apart.
    EXPECT_TRUE(s.actions[9].on && s.actions[9].keys);
    EXPECT_EQ(s.actions[7].kind, K::CloseAd);
    EXPECT_EQ(s.actions[8].kind, K::Quit);
    EXPECT_EQ(s.actions[8].line, 11);
}

// The expected texts are beginnings of messages, so the rest of a message can change freely but
// its line number cannot. Rows with a good first line prove that the number is counted and not
// fixed at 1.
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
            // Reached only when parse accepts the text. It does not stop the loop, so one run
            // reports every row that is wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            // rfind with position 0 can match only at the very start, so this asks whether the
            // message starts with the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

// '#' starts a comment wherever it stands outside a quoted string.
TEST(PlayScript, HashOutsideQuotesStartsAComment) {
    using K = ScriptAction::Kind;
    // An empty arg means the action must carry no argument. Variants are equal only when they hold
    // the same type, so the row with 3 also proves that the comment after it did not turn the
    // number into a string.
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
        // Adds the row's text to any failure below; without it a failed check would not say which
        // row it came from.
        SCOPED_TRACE(c.line);
        PlayScript s;
        ASSERT_NO_THROW(s = PlayScript::parse(c.line));
        // Holds for the last row too, which has two lines: the first is only a comment, indented,
        // and adds no action.
        ASSERT_EQ(s.actions.size(), 1u);
        EXPECT_EQ(s.actions[0].kind, c.kind);
        EXPECT_EQ(s.actions[0].arg, c.arg);
    }
}

// Times and click arguments that are not finite numbers are refused with the text as written.
TEST(PlayScript, NonFiniteNumbersAreRefused) {
    // An empty expected text marks the row that must be accepted. 1e400 is too large for a double
    // and so is no time. 1e39 fits a double but not a float, whose largest value is about 3.4e38,
    // and as a click argument it is kept as text.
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
    // The stream is a temporary, closed at the end of its statement, so the file is complete
    // before its path is returned. Binary mode keeps the sizes exact, which the limit cases depend
    // on.
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    // The words before the text take 16 characters and the closing quote one more, so the click
    // line comes to kMaxLine - 3 without its newline, just inside the limit.
    const std::string longest(PlayScript::kMaxLine - 20, 'x');
    const std::string click = "at 1 click A.B \"" + longest + "\"\n";
    // As big as a script may be: long comment lines, then the click.
    const std::string comment = "# " + std::string(PlayScript::kMaxLine - 3, 'y') + "\n";
    std::string biggest;
    // Stops while the click line still fits, which also keeps the unsigned subtraction below from
    // wrapping round.
    while (biggest.size() + comment.size() + click.size() <= PlayScript::kMaxBytes)
        biggest += comment;
    // Blank lines fill what is left, so the file is exactly kMaxBytes long. One byte more is the
    // case of big.txt.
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
            // The long text must come back whole: a reader that cut it at some buffer size would
            // still give one action and pass the check before.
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

// Every raw input a recording writes reads back as the same event, to the last bit of its
// numbers; the same words written by hand read alike.
TEST(PlayScript, RawInputReadsBackAsWritten) {
    using E = PlayerEvent::Kind;
    // The helpers set the fields that an event's words carry and leave the others at their
    // defaults, so a row shows all that matters for its kind.
    auto ev = [](E kind) {
        PlayerEvent e;
        e.kind = kind;
        return e;
    };
    auto touch = [&](E kind, int id, float x, float y) {
        PlayerEvent e = ev(kind);
        e.id = id;
        e.at = {x, y};
        return e;
    };
    auto key = [&](E kind, Key k) {
        PlayerEvent e = ev(kind);
        e.key = k;
        return e;
    };
    auto value = [&](E kind, float v) {
        PlayerEvent e = ev(kind);
        e.value = v;
        return e;
    };
    // Id 0 is left out of a banner's words and any other is written after the text, as the last
    // two banner rows show.
    auto text = [&](E kind, std::string t, int id = 0) {
        PlayerEvent e = ev(kind);
        e.text = std::move(t);
        e.id = id;
        return e;
    };
    PlayerEvent window = ev(E::WindowSize);
    window.width = 1280;
    window.height = 720;
    // Numbers are written with the fewest digits that give the same float again. 0.999969482
    // becomes 0.9999695: the difference of about 0.00000002 is less than half the gap between
    // neighbouring floats there, so it reads back to the same value. In texts, quotes and
    // backslashes are escaped, control characters become \x and two digits, and é stays as it is.
    const struct {
        PlayerEvent event;
        const char* words;
    } cases[] = {
        {key(E::KeyDown, Key::Up), "key down up"},
        {key(E::KeyUp, Key::LeftShift), "key up leftshift"},
        {key(E::KeyTap, Key::Escape), "key tap escape"},
        {touch(E::TouchDown, 0, 812.5f, 640), "touch down 0 812.5 640"},
        // A point the window maps from its pixels: not a short decimal, kept to the bit.
        {touch(E::TouchMove, 1003, 1234.5679f, 0.1f), "touch move 1003 1234.5679 0.1"},
        {touch(E::TouchUp, 0, -1, -1), "touch up 0 -1 -1"},
        {text(E::Text, "Ana \"# 1\" \\ é"), R"(text "Ana \"# 1\" \\ é")"},
        {text(E::Text, "\t\x01"), R"(text "\x09\x01")"},
        {value(E::PadSteer, 0.42f), "pad steer 0.42"},
        {value(E::PadThrottle, 0.999969482f), "pad throttle 0.9999695"},
        {value(E::PadBrake, 0), "pad brake 0"},
        {value(E::PadHandbrake, 1), "pad handbrake on"},
        {ev(E::AppPause), "app pause"},
        {ev(E::AppResume), "app resume"},
        {window, "window 1280 720"},
        {ev(E::AdClose), "ad close"},
        {ev(E::AdTap), "ad tap"},
        {text(E::BannerTap, "ca-app-pub-3940256099942544/6300978111"),
         R"(ad banner "ca-app-pub-3940256099942544/6300978111")"},
        {text(E::BannerTap, "unit # 2", 1), R"(ad banner "unit # 2" 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(PlayScript::words(c.event), c.words);
        const std::string line = PlayScript::line(1.5, c.event);
        EXPECT_EQ(line, std::string("at 1.5 ") + c.words + "\n");
        PlayScript s;
        // The second line proves that the written line ends properly and that a text holding # or
        // quotes does not swallow what follows it.
        ASSERT_NO_THROW(s = PlayScript::parse(line + "at 2 quit # and a comment"));
        ASSERT_EQ(s.actions.size(), 2u);
        EXPECT_EQ(s.actions[0].kind, ScriptAction::Kind::Input);
        EXPECT_EQ(s.actions[0].input, c.event);
    }
    // By hand: a key's name in any case, a touch let go where it last was.
    auto s = PlayScript::parse("at 1 key down Up\n"
                               "at 1 touch down 2 10 20\n"
                               "at 1.1 touch move 2 30 40\n"
                               "at 1.2 touch up 2\n"
                               "at 1.3 quality 1\n"
                               "at 1.3 clock 1798675200\n"
                               "at 2 end\n");
    ASSERT_EQ(s.actions.size(), 7u);
    EXPECT_EQ(s.actions[0].input, key(E::KeyDown, Key::Up));
    // The touch went down at 10 20 and moved to 30 40. An up without a point takes the latest
    // place, not the one where it was pressed.
    EXPECT_EQ(s.actions[3].input, touch(E::TouchUp, 2, 30, 40));
    EXPECT_EQ(s.actions[4].kind, ScriptAction::Kind::Quality);
    EXPECT_EQ(s.actions[4].quality, 1);
    EXPECT_EQ(s.actions[5].kind, ScriptAction::Kind::Clock);
    EXPECT_EQ(s.actions[5].clock, 1798675200);
    EXPECT_EQ(s.actions[6].kind, ScriptAction::Kind::End);
    // Clock and end lines do not make a recording; this text has both but lacks the header.
    EXPECT_FALSE(s.recording);
}

// The time written for a frame reads back as no later than the frame's time and later than the
// frame before it, at every frame of a long run of 1/60 s frames.
TEST(PlayScript, ARecordedTimeFallsIntoItsFrame) {
    double t = 0, before = 0;
    const float frame = 1.0f / 60.0f;
    for (int i = 0; i < 60 * 60 * 3; ++i) { // three hours
        before = t;
        t += frame;
        // The time is cut to thousandths, not rounded. The first frame, at 0.01666, would round to
        // 0.017, later than the frame itself, and the event would play one frame late. Cutting
        // loses less than 0.001 s, far less than a frame, so the time stays after the frame
        // before.
        const std::string written = PlayScript::time(t);
        double read = 0;
        // from_chars leaves read untouched when it fails, so a text that is no number stays 0 and
        // fails the second check below.
        std::from_chars(written.data(), written.data() + written.size(), read);
        ASSERT_LE(read, t + 1e-9) << "frame " << i << ": " << written;
        ASSERT_GT(read, before + 1e-9) << "frame " << i << ": " << written;
    }
    EXPECT_EQ(PlayScript::time(0), "0");
    EXPECT_EQ(PlayScript::time(12.3499999), "12.349");
    // A value a hair below a whole thousandth counts as that thousandth, so the error of adding up
    // frames does not cost a step. The gap here is about 1e-13; the 1e-7 in the line before is too
    // much and is cut.
    EXPECT_EQ(PlayScript::time(0.0499999999999), "0.05");
}

TEST(PlayScript, BadRawInputIsRefusedWithItsLine) {
    // Numbers are stricter here than for clicks: 1e39 is refused as a coordinate, not kept as
    // text. A bad point is quoted with both its words, since either may be the wrong one.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"at 1 key down", "2: unknown key action"},
        {"at 1 key down jump", "2: unknown key \"jump\" (known: escape, enter"},
        {"at 1 key hold up", "2: unknown key action"},
        {"at 1 touch down 0 10", "2: touch needs"},
        {"at 1 touch down -1 10 10", "2: \"-1\" is not a touch id"},
        {"at 1 touch move 0 10 nan", "2: \"10 nan\" is not a point"},
        {"at 1 touch up 0 1e39 1", "2: \"1e39 1\" is not a point"},
        {"at 1 touch press 0 1 1", "2: touch needs"},
        {"at 1 text hello", "2: text needs"},
        {"at 1 text \"\"", "2: text needs"},
        {"at 1 text \"open", "2: a quoted text is not closed"},
        {"at 1 text \"a\\q\"", "2: unknown escape \\q"},
        {"at 1 text \"a\\x4\"", "2: \\x needs two hexadecimal digits"},
        {"at 1 text \"a\"b", "2: a quoted text must end its word"},
        {"at 1 pad steer", "2: pad needs"},
        {"at 1 pad steer inf", "2: \"inf\" is not a finite number"},
        {"at 1 pad handbrake maybe", "2: pad needs"},
        {"at 1 app sleep", "2: app needs pause or resume"},
        {"at 1 window 0 720", "2: window needs"},
        {"at 1 ad banner unit", "2: ad needs"},
        {"at 1 ad close now", "2: ad needs"},
        {"at 1 quality 3", "2: quality needs"},
        {"at 1 clock yesterday", "2: clock needs"},
        {"at 1 end now", "2: unknown action \"end now\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            // The good line in front makes 2 the right number for every row, and its time of 0.5
            // keeps the rows at 1 from failing for going backwards.
            PlayScript::parse(std::string("at 0.5 key down up\n") + c.line + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

// A recording whose game was killed while writing: the line it did not finish is dropped, and
// the run ends after the last whole one. A hand-written script's last line needs no newline.
TEST(PlayScript, ARecordingCutShortEndsAtItsLastWholeLine) {
    // Five lines, of which three are actions, so a line cut short after them is number 6.
    const std::string whole = std::string(PlayScript::kRecordingHeader) +
                              "\n# seed 1\n"
                              "at 0.016 clock 1798675200\n"
                              "at 1.5 touch down 0 900 700\n"
                              "at 1.516 touch move 0 912.25 700\n";
    // The plain text gives 4 actions, its three and the added end. The last row has its own end
    // and gives 5, so no second one is added. A cutLine of 0 means nothing was dropped.
    const struct {
        std::string text;
        size_t actions; // with the end the parser adds
        int cutLine;
    } cases[] = {
        {whole, 4, 0},
        {whole + "at 1.533 touch move 0 93", 4, 6}, // cut inside a number that would still read
        {whole + "at 1.5", 4, 6},
        {whole + "a", 4, 6},
        {whole + "at 1.533 touch up 0 930 700\nat 1.55 end\n", 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PlayScript s;
        ASSERT_NO_THROW(s = PlayScript::parse(c.text));
        EXPECT_TRUE(s.recording);
        EXPECT_EQ(s.cutShortLine, c.cutLine);
        ASSERT_EQ(s.actions.size(), c.actions);
        EXPECT_EQ(s.actions.back().kind, ScriptAction::Kind::End);
        // The added end must keep the order of times, or the run would stop before its last event
        // had its turn.
        EXPECT_GE(s.actions.back().at, s.actions[s.actions.size() - 2].at);
    }
    // Not a recording: the last line stands without its newline, and a cut one is an error.
    EXPECT_EQ(PlayScript::parse("at 1 touch down 0 1 2\nat 2 quit").actions.size(), 2u);
    // The same kind of unfinished line that a recording drops is refused here, because in a script
    // written by hand it is a mistake to report.
    EXPECT_THROW(PlayScript::parse("at 1 touch down 0 1 2\nat 2 touch move 0 9"),
                 std::runtime_error);
}

} // namespace
} // namespace fl
