#include "platform/core/JsonTree.h"

#include <gtest/gtest.h>
#include <sstream>

namespace fl {
namespace {

TEST(JsonTreeTest, KeepsValuesMembersAndTheirOrder) {
    std::string error;
    auto tree = JsonTree::parse(
        R"({"b": [1, -2, 18446744073709551615, 2.5, "s\u00e9", true, null, {"x": []}],
            "a": {"k": {"deep": [[7]]}}, "b": 0})",
        error);
    ASSERT_TRUE(tree) << error;
    auto root = tree->root();
    ASSERT_TRUE(root.isObject());
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(root.key(0), "b");
    EXPECT_EQ(root.key(1), "a");
    EXPECT_EQ(root.key(2), "b"); // a repeated key is kept; find() gives the first
    auto list = root.find("b");
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.size(), 8u);
    int64_t i = 0;
    EXPECT_TRUE(list[1].integer(i));
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(list[2].isInteger());
    EXPECT_FALSE(list[2].integer(i)); // does not fit 64 signed bits
    EXPECT_FALSE(list[3].isInteger());
    EXPECT_DOUBLE_EQ(list[3].number(), 2.5);
    EXPECT_EQ(list[4].string(), "s\xc3\xa9");
    EXPECT_TRUE(list[5].isBool() && list[5].boolean());
    EXPECT_TRUE(list[6].isNull());
    EXPECT_TRUE(list[7].find("x").isArray());
    EXPECT_EQ(list[7].find("x").size(), 0u);
    int64_t seven = 0;
    EXPECT_TRUE(root.find("a").find("k").find("deep")[0][0].integer(seven));
    EXPECT_EQ(seven, 7);
    // Missing things are absent, never a crash.
    EXPECT_FALSE(root.find("zz").present());
    EXPECT_FALSE(list[99].present());
    EXPECT_FALSE(list.find("b").present());
    EXPECT_EQ(root.find("zz").size(), 0u);
}

TEST(JsonTreeTest, RefusesWhatIsNotOneDocument) {
    for (std::string text : {"", "{", "[1,]", "{} {}", "nul", "1e400", "\"\\ud800\"", "\xff"}) {
        std::string error;
        EXPECT_FALSE(JsonTree::parse(text, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
    std::string error;
    std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_TRUE(JsonTree::parse(deep, error)) << error;
}

// A scene's name is read without the rest of its file; a fault after the name does not hide it
// (loading the file reports that), one before it does.
TEST(JsonTreeTest, PeeksAtOneTopLevelStringOnly) {
    struct Case {
        const char* text;
        const char* found; // nullptr: none
    } cases[] = {
        {R"({"scene": "Garage", "objects": []})", "Garage"},
        {R"({"note": "x", "scene": "Garage"})", "Garage"},
        {R"({"objects": [{"scene": "inner"}], "deep": {"scene": "no"}, "scene": "Top"})", "Top"},
        {R"({"scene": "First", "scene": "Second"})", "First"},
        {R"({"scene": "Early", "objects": [1,, oops)", "Early"},
        {R"({"note": [1,, "scene": "Late"})", nullptr},
        {R"({"scene": 5})", nullptr},
        {R"({"scene": {"name": "x"}})", nullptr},
        {R"({"objects": []})", nullptr},
        {R"({"objects": []} {"scene": "Next"})", nullptr},
        {R"([{"scene": "InArray"}])", nullptr},
        {R"("scene")", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream stream(c.text);
        for (const auto& got :
             {JsonTree::peekString(c.text, "scene"), JsonTree::peekString(stream, "scene")}) {
            if (c.found) {
                ASSERT_TRUE(got);
                EXPECT_EQ(*got, c.found);
            } else {
                EXPECT_FALSE(got) << *got;
            }
        }
    }
}

// From a stream the peek reads no further than the name: a scene file's name is learnt without
// reading the objects after it.
TEST(JsonTreeTest, APeekFromAStreamStopsReadingAtTheName) {
    const std::string rest = ", \"objects\": [" + std::string(100000, ' ') + "]}";
    std::istringstream in(R"({"note": "the garage", "scene": "Garage")" + rest);
    EXPECT_EQ(JsonTree::peekString(in, "scene"), "Garage");
    EXPECT_LT(static_cast<size_t>(in.tellg()), 100u);
}

// Several strings of a file's head at once: each is found wherever it stands before the first
// list or object that comes after one of them; what stands after that is not read.
TEST(JsonTreeTest, PeeksAtSeveralStringsOfTheHead) {
    struct Case {
        const char* text;
        const char* scene; // nullptr: none
        const char* key;
    } cases[] = {
        {R"({"note": "x", "scene": "Play", "chosenBy": "Level", "objects": []})", "Play", "Level"},
        {R"({"chosenBy": "Level", "scene": "Play"})", "Play", "Level"},
        {R"({"scene": "Play", "objects": [], "chosenBy": "Late"})", "Play", nullptr},
        {R"({"objects": [{"scene": "x", "chosenBy": "y"}], "scene": "Play", "chosenBy": "K"})",
         "Play", "K"},
        {R"({"scene": "Play"})", "Play", nullptr},
        {R"({"scene": "Play", "chosenBy": 3, "x": "y"})", "Play", nullptr},
        {R"({"objects": [1,, "scene": "Play"})", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        const auto got = JsonTree::peekStrings(in, {"scene", "chosenBy"});
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].value_or("(none)"), c.scene ? c.scene : "(none)");
        EXPECT_EQ(got[1].value_or("(none)"), c.key ? c.key : "(none)");
    }
    const std::string rest = ", \"objects\": [" + std::string(100000, ' ') + "]}";
    std::istringstream in(R"({"scene": "Play", "chosenBy": "Level")" + rest);
    EXPECT_EQ(JsonTree::peekStrings(in, {"scene", "chosenBy"})[1], "Level");
    EXPECT_LT(static_cast<size_t>(in.tellg()), 100u);
    std::istringstream without(R"({"scene": "Play")" + rest);
    EXPECT_FALSE(JsonTree::peekStrings(without, {"scene", "chosenBy"})[1]);
    EXPECT_LT(static_cast<size_t>(without.tellg()), 100u) << "the objects are not read";
}

// Readers that walk a file recursively ask for a bound on its nesting: deeper is an error, and
// the bound itself is still read.
TEST(JsonTreeTest, ADepthBoundRefusesDeeperNestingOnly) {
    const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    std::string error;
    EXPECT_TRUE(JsonTree::parse(nested(32), error, 32)) << error;
    EXPECT_FALSE(JsonTree::parse(nested(33), error, 32));
    EXPECT_EQ(error, "nested deeper than 32 levels");
    EXPECT_FALSE(JsonTree::parse(R"({"a": {"b": [[{"c": 1}]]}})", error, 5));
    EXPECT_TRUE(JsonTree::parse(R"({"a": {"b": [[{"c": 1}]]}})", error, 6)) << error;
    EXPECT_TRUE(JsonTree::parse(nested(50000), error)) << "no bound unless asked";
}

// A value as a message quotes it: JSON, cut short, whatever its nesting.
TEST(JsonTreeTest, ABriefOfAValueIsItsJsonCutShort) {
    const struct {
        const char* text;
        std::string brief;
    } cases[] = {
        {"1000000000000.0", "1000000000000.0"},
        {"1e12", "1000000000000.0"},
        {"-3", "-3"},
        {"18446744073709551615", "18446744073709551615"},
        {R"("north")", R"("north")"},
        {R"({"a": [1, true, null], "b": {}})", R"({"a": [1, true, null], "b": {}})"},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
         "]]]",
         std::string(40, '[') + "..."},
        {R"("a very long string that goes on and on and on")",
         R"("a very long string that goes on and on ...)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto t = JsonTree::parse(c.text, error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->root().brief(), c.brief);
    }
}

} // namespace
} // namespace fl
