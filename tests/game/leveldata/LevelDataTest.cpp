/*
 * Feeds level files to loadLevelFile() and checks both ways out: an EngineError whose text says
 * what is wrong, or levels read with their values. Small helpers build the JSON by joining text,
 * so a case holds just the fields it is about. The refusal test writes its cases one after another
 * to the same path in a temporary folder, loads each and looks for a fragment in the message. The
 * second test loads one file with values at the edges of their ranges and plans its route.
 */
#include "game/mission/LevelData.h"
#include "platform/core/EngineError.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fl {
namespace {

// The fields are pasted in unescaped after a trailing comma, so they must be valid JSON members:
// at least one, with no comma at the end.
std::string level(const std::string& fields) {
    return R"({"levels": [{"name": "A", "start": [0, 0, 0], )" + fields + "}]}";
}
// A level that gives its own start.
std::string bare(const std::string& fields) {
    // A key given twice is refused, so a case with its own "start" can't go through level(), which
    // already writes one.
    return R"({"levels": [{"name": "A", )" + fields + "}]}";
}
// The pieces go between quotes as they are; a quote or backslash in them would break the JSON and
// test the parser instead of the route.
std::string route(const std::string& r) {
    return level(R"("route": ")" + r + "\"");
}
// Zero or a negative count gives an empty string. Pieces that need a separator bring it along, as
// in "S5000 " twenty times for a road of 100 km.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Each bad file is refused at once with one message naming the file and where in it.
TEST(LevelFile, BadValuesAreRefusedNamingFileAndPath) {
    test::TempDir tmp("leveldata");
    const struct {
        std::string name, json, says;
    } cases[] = {
        // nesting
        {"deep file", repeat("[", 20000) + repeat("]", 20000), "nested deeper than"},
        {"deep in a level",
         R"({"levels": [{"name": "A", "start": [0,0,0], "route": "S1", "x": )" +
             repeat("[", 20000) + repeat("]", 20000) + "}]}",
         "nested deeper than"},
        // the document's shape
        {"not an object", "[1, 2]", "levels.json: levels: missing"},
        {"no levels", R"({"level": []})", "levels.json: levels: missing"},
        {"levels not an array", R"({"levels": {}})", "levels.json: levels: an array"},
        {"no level", R"({"levels": []})", "levels.json: levels: 0 elements"},
        {"a level not an object", R"({"levels": [3]})", "levels[0] (): a level is an object"},
        {"name a number", R"({"levels": [{"name": 3, "start": [0,0,0], "route": "S1"}]})",
         "levels[0] (): name: a string"},
        // angles
        {"turn of 2^31 degrees", route("R2147483648/40"), "the angle 2.14748e+09 is outside"},
        {"turn over a full circle", route("L360.5/40"), "the angle 360.5 is outside 0 to 360"},
        {"heading 1e9", level(R"("heading": 1e9, "route": "S1")"), "levels[0] (A): heading:"},
        {"heading a string", level(R"("heading": "north", "route": "S1")"),
         "heading: a number of degrees"},
        // lengths
        {"straight of 1e9 m", route("S1e9"), "the length 1e+09 is outside"},
        {"straight of inf", route("Sinf"), "route piece \"Sinf\" is not"},
        {"straight of nan", route("Snan"), "route piece \"Snan\" is not"},
        {"radius of 1e9", route("R90/1e9"), "the radius 1e+09 is outside"},
        {"radius under a metre", route("R90/0.01"), "the radius 0.01 is outside"},
        {"rise of 1e6", route("S100^1e6"), "the rise 1e+06 is outside"},
        {"road of 100 km", route(repeat("S5000 ", 20)), "the route is longer than 50000"},
        {"start far away", bare(R"("start": [0, 1e12, 0], "route": "S1")"),
         "levels[0] (A): start[1]: 1000000000000.0 is outside"},
        {"start of two", bare(R"("start": [0, 0], "route": "S1")"), "start: 2 elements"},
        {"road width 0", level(R"("roadWidth": 0, "route": "S1")"), "roadWidth: 0 is outside"},
        {"hills below 0", level(R"("hills": -1, "route": "S1")"), "hills: -1 is outside"},
        {"bridge backwards", level(R"("route": "S100", "bridges": [[50, 10, 8]])"),
         "bridges[0][1]: 10 is outside 50 to"},
        {"bridge depth 0", level(R"("route": "S100", "bridges": [[0, 10, 0]])"),
         "bridges[0][2]: 0 is outside"},
        {"bridge of one number", level(R"("route": "S100", "bridges": [[0]])"),
         "bridges[0]: 1 elements"},
        {"bridge from a string", level(R"("route": "S100", "bridges": [["a", 10]])"),
         "bridges[0][0]: a number"},
        {"drop side up", level(R"("route": "S100", "drops": [[0, 50, "up", 4]])"),
         "drops[0][2]: a drop's side"},
        {"drop depth -1", level(R"("route": "S100", "drops": [[0, 50, "left", -1]])"),
         "drops[0][3]: -1 is outside"},
        {"drop below a number", level(R"("route": "S100", "drops": [[0, 50, "left", 4, 1]])"),
         "drops[0][4]: a string"},
        // keys: a typo is no silent default, and "note" is the only comment
        {"unknown key", level(R"("route": "S1", "roadwidth": 12)"),
         "levels[0] (A): roadwidth: unknown key (allowed: name, theme, start, heading, "
         "roadWidth, hills, route, bridges, drops, note)"},
        {"key given twice", level(R"("route": "S1", "hills": 1, "hills": 2)"),
         "levels[0] (A): hills: given twice"},
        {"a comment as an underscore key", R"({"_about": "x", "levels": []})",
         "levels.json: _about: unknown key (allowed: levels, note); a comment is written"},
        {"a note that is no string", level(R"("route": "S1", "note": 3)"),
         "levels[0] (A): note: expected a string (a comment)"},
        // counts
        {"1001 pieces", route(repeat("S1 ", 1001)), "more than 1000 pieces"},
        {"201 bridges",
         level(R"("route": "S100", "bridges": [)" + repeat("[0, 1],", 200) + "[0, 1]]"),
         "bridges: 201 elements"},
    };
    // One path serves all cases, so the name in the trace is what tells which case failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary: it is flushed and closed at the semicolon, before the loader
        // opens the file. Truncating matters because a short case can follow one of 40000
        // brackets.
        std::ofstream(tmp / "levels.json", std::ios::trunc) << c.json;
        // Taken after the file is written, so the limit of two seconds covers loading and the
        // checks, not the writing of the large cases.
        const auto t0 = std::chrono::steady_clock::now();
        // Just EngineError is caught. An exception of another type leaves the loop and fails the
        // test, so a parser's own error must not get through the loader.
        try {
            loadLevelFile(tmp / "levels.json");
            // This failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const EngineError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            // Checked separately because many fragments begin at "levels[0]" or later and would
            // match a message without the file's name.
            EXPECT_NE(what.find("levels.json"), std::string::npos) << what;
        }
        // Refused, not walked: a hang here is the fault.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    }
}

TEST(LevelFile, ValuesAtTheirLimitsAreRead) {
    test::TempDir tmp("leveldata");
    std::ofstream(tmp / "levels.json")
        << R"({"levels": [{"name": "Edge", "start": [-100000, 0, 100000], "heading": -360,
             "roadWidth": 2, "hills": 100, "route": "L360/1 R0.5/5000^-500 S5000^500",
             "bridges": [[0, 0]], "drops": [[10, 20, "right", 500, "rock"]],
             "note": "every value at one of its limits"}], "note": "a level file"})";
    // By now the temporary stream has closed the file. A refusal would throw here and fail the
    // test.
    const auto levels = loadLevelFile(tmp / "levels.json");
    ASSERT_EQ(levels.size(), 1u);
    // The file gives no theme, so this is the default.
    EXPECT_EQ(levels[0].theme, "fields");
    // One bridge and one drop share a single list, hence two. The bridge [0, 0] has no length and
    // still counts.
    ASSERT_EQ(levels[0].stretches.size(), 2u);
    EXPECT_FALSE(levels[0].stretches[1].water);
    // A full circle of radius 1 is about 6.3 m, half a degree of radius 5000 about 43.6 m, and the
    // straight adds 5000 m, so the sum lies just above 5000.
    EXPECT_GT(planLevel(levels[0]).length(), 5000);
}

} // namespace
} // namespace fl
