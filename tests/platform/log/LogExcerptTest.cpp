// What a message holds of an argument: all of a short one; of a long one its start, cut on a
// character boundary, and its length. The log file: one that cannot be opened is said.
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fl {
namespace {

TEST(LogExcerpt, LongTextIsCutOnACharacterWithItsLength) {
    const std::string e = "\xc3\xa9"; // two bytes
    const struct {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"", 5, ""},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcde\u2026 (6 bytes)"},
        {"abcd" + e + "x", 5, "abcd\u2026 (7 bytes)"}, // not half of the é
        {"abc" + e + "xy", 5, "abc" + e + "\u2026 (7 bytes)"},
        {std::string(10'000'000, 'a'), 160, std::string(160, 'a') + "\u2026 (10000000 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(Log::excerpt(c.text, c.max), c.expected);
    }
}

TEST(LogExcerpt, ALogFileThatCannotBeOpenedIsSaidAndTheLogStaysOnStderr) {
    test::TempDir dir("log-file");
    Log::setQuiet(true);
    EXPECT_FALSE(Log::toFile((dir / "no-such-folder" / "game.log").string()));
    EXPECT_TRUE(Log::toFile((dir / "game.log").string()));
    Log::info("into the file");
    EXPECT_TRUE(Log::toFile(""));
    std::ifstream in(dir / "game.log");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "into the file");
}

} // namespace
} // namespace fl
