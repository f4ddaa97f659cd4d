/*
 * Sends events to an analytics service set up in a temporary directory and reads them back from
 * two places: the JSON-lines file analytics/gameanalytics.jsonl below that directory, and the
 * in-memory list behind recentEvents. A call to initialize writes a line of its own, so it has to
 * be counted along with the events around it. The file is read while the service that wrote it is
 * still alive, so an event must reach the disk without waiting for the destructor.
 */
#include "platform/analyticssvc/AnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/Json.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace fl {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened gives an empty vector and no error, so a missing file shows up in
// the callers as a wrong line count. The newline after the last event adds no empty entry, which
// lets the size be compared with the number of events.
std::vector<std::string> fileLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class AnalyticsServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    test::TempDir tmp{"analytics"};
    // Bound to the path inside tmp, so tmp has to stay declared first: members are initialised in
    // declaration order.
    const fs::path& dir = tmp.path();
};

TEST_F(AnalyticsServiceTest, EachEventIsOneJsonLineWithExactlyItsFields) {
    struct Case {
        const char* name;
        std::function<void(AnalyticsService&)> send;
        json fields; // every field but "time" and "initialized"
    };
    const Case cases[] = {
        {"design",
         [](AnalyticsService& a) { a.designEvent("Selected_Level_7"); },
         {{"kind", "design"}, {"eventName", "Selected_Level_7"}}},
        {"progression with part 1 only",
         [](AnalyticsService& a) { a.progressionEvent(ProgressionStatus::Start, "Start_Level_3"); },
         {{"kind", "progression"}, {"status", "Start"}, {"part1", "Start_Level_3"}}},
        {"progression with a score",
         [](AnalyticsService& a) {
             // nullopt skips part 2 to reach the score. The expected object has no "part2" key at
             // all, so a skipped part must be left out, not written as null.
             a.progressionEvent(ProgressionStatus::Fail, "Mode1_Env2_Failed_Level_3", std::nullopt,
                                40);
         },
         {{"kind", "progression"},
          {"status", "Fail"},
          {"part1", "Mode1_Env2_Failed_Level_3"},
          {"score", 40}}},
        {"progression with part 2",
         [](AnalyticsService& a) {
             // Part 2 is text even when it looks like a number: "12.5" must come back as a JSON
             // string.
             a.progressionEvent(ProgressionStatus::Complete, "Bridge", "12.5");
         },
         {{"kind", "progression"}, {"status", "Complete"}, {"part1", "Bridge"}, {"part2", "12.5"}}},
        {"resource",
         [](AnalyticsService& a) {
             // 100.5 has an exact float form, so it still equals the double 100.5 after the trip
             // through JSON.
             a.resourceEvent(ResourceFlow::Sink, "Coins", 100.5f, "Vehicle", "");
         },
         {{"kind", "resource"},
          {"flowType", "Sink"},
          {"currency", "Coins"},
          {"amount", 100.5},
          {"itemType", "Vehicle"},
          {"itemId", ""}}},
        {"business",
         [](AnalyticsService& a) {
             a.businessEvent("Virtual Currency", 2500, "Shop Purchase", "7", "Truck");
         },
         {{"kind", "business"},
          {"currency", "Virtual Currency"},
          {"amount", 2500},
          {"itemType", "Shop Purchase"},
          {"itemId", "7"},
          {"cartType", "Truck"}}},
        {"ad",
         [](AnalyticsService& a) {
             a.adEvent(AnalyticsAdAction::RewardReceived, AnalyticsAdType::RewardedVideo, "admob",
                       "main-rewarded-1");
         },
         {{"kind", "ad"},
          {"action", "RewardReceived"},
          {"adType", "RewardedVideo"},
          {"adSdkName", "admob"},
          {"placement", "main-rewarded-1"}}},
    };
    AnalyticsService a(dir);
    a.initialize({"game-key", "secret", "1.0"});
    for (const Case& c : cases) c.send(a);
    const auto lines = fileLines(dir / "analytics" / "gameanalytics.jsonl");
    // The extra line is the one initialize wrote at index 0. With seven cases there are eight
    // lines, and case i sits at i + 1.
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    const auto recent = test::parsed(a.recentEvents());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        json line = json::parse(lines[i + 1]); // throws on a line that is not JSON
        // Memory and file must hold the same event, the time included, so this comes before the
        // time is erased.
        EXPECT_EQ(line.dump(), recent[i + 1].dump());
        EXPECT_EQ(line["initialized"], true);
        EXPECT_TRUE(line["time"].is_number());
        // The two common fields are checked above and then removed. What remains is compared as a
        // whole object, which catches an extra field as well as a missing one.
        line.erase("time");
        line.erase("initialized");
        EXPECT_EQ(line, cases[i].fields);
    }
}

TEST_F(AnalyticsServiceTest, InitialisationIsRecordedAndEventsSentBeforeItAreMarked) {
    AnalyticsService a(dir);
    a.designEvent("early");
    a.initialize({"game-key", "very-secret", "2"});
    // A second call is not swallowed: it gets its own line with "again" true. The four records are
    // therefore early, initialize, initialize, late.
    a.initialize();
    a.designEvent("late");
    const auto r = test::parsed(a.recentEvents());
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]["initialized"], false);
    EXPECT_EQ(r[1]["kind"], "initialize");
    EXPECT_EQ(r[1]["again"], false);
    EXPECT_EQ(r[1]["secretKeySet"], true);
    EXPECT_EQ(r[2]["again"], true);
    EXPECT_EQ(r[3]["initialized"], true);
    std::ifstream in(a.file());
    // The whole file is searched as one string, so the key would be found in whatever field it
    // turned up. The boolean "secretKeySet" is the trace it may leave.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text.find("very-secret"), std::string::npos) << "the secret key is never written";
}

TEST_F(AnalyticsServiceTest, MemoryKeepsTheLastThousandWhileTheFileKeepsEverything) {
    AnalyticsService a(dir);
    // There is no initialize here, so the counts are those of the events alone. Of e0 to e1004,
    // the oldest five (e0 to e4) drop out of memory and e5 becomes the front.
    for (int i = 0; i < 1005; ++i) a.designEvent("e" + std::to_string(i));
    const auto r = test::parsed(a.recentEvents());
    ASSERT_EQ(r.size(), 1000u);
    EXPECT_EQ(r.front()["eventName"], "e5");
    EXPECT_EQ(r.back()["eventName"], "e1004");
    EXPECT_EQ(fileLines(a.file()).size(), 1005u);
}

TEST_F(AnalyticsServiceTest, LinesCarryTheUnscaledTimeAndLaterRunsAppend) {
    {
        // The world owns the first service, so closing this block ends the first run before the
        // second service opens the same directory. Nothing here creates "deep/data"; the service
        // has to do it.
        World world;
        auto& a = world.add(std::make_unique<AnalyticsService>(dir / "deep" / "data"));
        // At scale 0 the scaled clock stands still, so the 0.5 expected below can come only from
        // unscaled time: two frames of 0.25.
        world.setTimeScale(0);
        world.frame(0.25f);
        world.frame(0.25f);
        a.designEvent("first run");
    }
    AnalyticsService again(dir / "deep" / "data");
    again.designEvent("second run");
    const auto lines = fileLines(dir / "deep" / "data" / "analytics" / "gameanalytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["time"], 0.5);
    EXPECT_EQ(json::parse(lines[1])["eventName"], "second run");
}

} // namespace
} // namespace fl
