/*
 * Feeds parseJsonLimited accepted, too deep and malformed texts and checks both its result and its
 * error text, then checks the error for a file that cannot be opened.
 */
#include "platform/core/JsonFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace fl;

namespace {
std::string nested(int depth) {
    // A depth of 2 gives "[[]]", so the brackets balance and depth is the sole reason to refuse
    // the text.
    return std::string(depth, '[') + std::string(depth, ']');
}
} // namespace

TEST(JsonFile, NestingAtTheLimitIsReadDeeperIsRefused) {
    struct Case {
        std::string text;
        bool ok;
        const char* error;
    } cases[] = {
        {nested(kJsonMaxDepth), true, ""},
        {nested(kJsonMaxDepth + 1), false, "nested deeper than 32 levels"},
        {nested(30000), false, "nested deeper than 32 levels"},
        {std::string(30000, '{'), false, "syntax error"},
        {R"({"a": [1, {"b": 2}]})", true, ""},
        {"{\"a\": ", false, "parse error"},
    };
    for (const auto& c : cases) {
        nlohmann::json j;
        std::string error;
        EXPECT_EQ(parseJsonLimited(c.text, j, error), c.ok) << c.text.substr(0, 40);
        // An empty expected text is found in any string, so rows that succeed pass here whatever
        // error holds.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

TEST(JsonFile, MissingFileIsAnError) {
    nlohmann::json j;
    std::string error;
    EXPECT_FALSE(readJsonFile("/nonexistent/firelane.json", j, error));
    EXPECT_EQ(error, "cannot open");
}
