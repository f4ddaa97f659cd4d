/*
 * Checks how Log thins out an error that keeps coming back: the first is written in full, later
 * ones are counted, and count lines appear at 10, 100 and 1000 repeats or on a flush. One test
 * gets there through a component failing every frame in a World, the others call Log directly. The
 * counts are static state, so they are flushed and the lines cleared before each run.
 */
#include "platform/core/List.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fl {
namespace {

class LogRepeat : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        // Flush before clear: a flush can itself write count lines left over from an earlier test,
        // and the clear then removes them.
        Log::flushRepeats();
        Log::clear();
    }
    static std::vector<std::string> lines() {
        auto d = Log::lines();
        return {d.begin(), d.end()};
    }
};

// Reads past the end of a list every frame, as a stored value out of its range makes a screen do.
class EveryFrame : public Behaviour {
  public:
    List<int> items;
    int at = 4;
    // The list is empty, so index 4 is out of range on every frame.
    void onFrame() override { (void)items[static_cast<size_t>(at)]; }
};

TEST_F(LogRepeat, AnErrorEveryFrameIsWrittenOnceThenCounted) {
    World w;
    w.createObject("Stars").add<EveryFrame>();
    // The first of 121 frames writes the error and the other 120 are repeats, giving lines at 10
    // and 100 and, on the flush, 120.
    for (int i = 0; i < 121; ++i) w.frame(1.0f / 60);
    auto out = lines();
    ASSERT_FALSE(out.empty());
    const std::string first = out[0];
    // rfind from position 0 tests the start of the line, leaving the rest of the message open.
    EXPECT_EQ(first.rfind("error: EveryFrame.onFrame: ", 0), 0u) << first;
    EXPECT_EQ(std::count(out.begin(), out.end(), first), 1);
    Log::flushRepeats();
    out = lines();
    const std::vector<std::string> expected = {first, first + " \u2026 repeated 10 times",
                                               first + " \u2026 repeated 100 times",
                                               first + " \u2026 repeated 120 times"};
    EXPECT_EQ(out, expected);
}

TEST_F(LogRepeat, EachCauseIsCountedOnItsOwn) {
    const struct {
        const char* name;
        std::vector<std::string>
            calls; // "e:TEXT" recurring error, "E:TEXT" error, "i:TEXT" info, "flush"
        // In the first case "a" comes three times: one written, two counted.
        std::vector<std::string> written;
    } cases[] = {
        {"two causes in turn",
         {"e:a", "e:b", "e:a", "e:b", "e:a", "flush"},
         {"error: a", "error: b", "error: a \u2026 repeated 2 times",
          "error: b \u2026 repeated 1 time"}},
        {"info is never counted", {"i:x", "i:x", "flush"}, {"x", "x"}},
        {"an error is new again after its count",
         {"e:a", "e:a", "flush", "e:a"},
         {"error: a", "error: a \u2026 repeated 1 time", "error: a"}},
        {"no repeat, no count line", {"e:a", "e:b", "flush"}, {"error: a", "error: b"}},
        {"another text is another cause", {"e:a 1", "e:a 2"}, {"error: a 1", "error: a 2"}},
        {"a plain error is always written",
         {"e:a", "E:a", "E:a"},
         {"error: a", "error: a", "error: a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::flushRepeats();
        Log::clear();
        for (const auto& call : c.calls) {
            // Tested before the letters, or "flush" would fall through to info and log "ush".
            if (call == "flush")
                Log::flushRepeats();
            else if (call[0] == 'E')
                Log::error(call.substr(2));
            else if (call[0] == 'e')
                Log::recurringError(call.substr(2));
            else
                Log::info(call.substr(2));
        }
        EXPECT_EQ(lines(), c.written);
    }
}

TEST_F(LogRepeat, CountLinesComeAtTenHundredThousand) {
    // One written line plus 1000 repeats, so the last call lands exactly on a count line.
    for (int i = 0; i < 1001; ++i) Log::recurringError("x");
    EXPECT_EQ(lines(), (std::vector<std::string>{"error: x", "error: x \u2026 repeated 10 times",
                                                 "error: x \u2026 repeated 100 times",
                                                 "error: x \u2026 repeated 1000 times"}));
    Log::flushRepeats(); // nothing new to say
    // The total of 1000 is already written, so the flush adds no fifth line.
    EXPECT_EQ(lines().size(), 4u);
}

} // namespace
} // namespace fl
