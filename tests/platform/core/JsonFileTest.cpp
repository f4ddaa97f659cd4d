/*
 * Checks the nesting limit of parseJsonLimited() from both sides, the error text it leaves and the
 * state of the result after a refusal, and that readJsonFile() reports a file it cannot open.
 */
#include "platform/core/JsonFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace fl;

namespace {
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}
} // namespace

TEST(JsonFile, NestingAtTheLimitIsReadDeeperIsRefused) {
    // Thirty thousand "{" fail as syntax rather than depth, since the second one stands where a
    // key must.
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
        // An empty c.error matches whatever text there is, so this line tells something about
        // refused rows only.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

// A scalar counts the containers around it like a container does; a long list of objects is
// read whole, in order.
TEST(JsonFile, ValuesAtTheLimitAndLongListsAreReadAsWritten) {
    nlohmann::json j;
    std::string error;
    const auto wrapped = [](int depth) {
        return std::string(depth, '[') + "7" + std::string(depth, ']');
    };
    // The 7 is itself a level: inside 31 brackets it stands at 32 and is read, inside 32 it stands
    // at 33 and is refused.
    EXPECT_TRUE(parseJsonLimited(wrapped(kJsonMaxDepth - 1), j, error)) << error;
    EXPECT_FALSE(parseJsonLimited(wrapped(kJsonMaxDepth), j, error));
    EXPECT_EQ(error, "nested deeper than 32 levels");

    std::string list = "[";
    for (int i = 0; i < 50000; ++i)
        list += (i ? "," : "") + std::string("{\"i\":") + std::to_string(i) + "}";
    ASSERT_TRUE(parseJsonLimited(list + "]", j, error)) << error;
    ASSERT_EQ(j.size(), 50000u);
    EXPECT_EQ(j[0]["i"], 0);
    EXPECT_EQ(j[49999]["i"], 49999);
    EXPECT_FALSE(parseJsonLimited(list + "] x", j, error)) << "trailing text";
    // j held the 50000 elements until the refused parse, which leaves null rather than the old
    // value.
    EXPECT_TRUE(j.is_null());
}

TEST(JsonFile, MissingFileIsAnError) {
    nlohmann::json j;
    std::string error;
    EXPECT_FALSE(readJsonFile("/nonexistent/firelane.json", j, error));
    EXPECT_EQ(error, "cannot open");
}
