// The analytics operations of the facade: each sends exactly one event with the names and
// fields the game's reports are built on.
#include "AdsFixture.h"

#include <clocale>
#include <locale>

namespace fl::adstest {
namespace {

// The tests compare whole JSON objects, so a field too many or too few fails just like a wrong
// value. only() measures against the recorder's count before the call, so one world can serve many
// sends in a row.
class Vocabulary : public AdsFixture {
  public:
    // The one event `send` records, without the recorder's own fields.
    json only(const std::function<void(RemoteValues&)>& send) {
        const size_t before = analytics->recentEvents().size();
        send(*facade);
        const auto events = analytics->recentEvents();
        // Growth by exactly one rules out both a lost and a doubled event. EXPECT doesn't stop the
        // test, so an empty list still has to give a valid object below.
        EXPECT_EQ(events.size(), before + 1);
        json e = events.empty() ? json::object() : json::parse(events.back());
        // The time differs from run to run, and `initialized` depends on whether the service has
        // started yet; neither is part of the vocabulary, so both go before the comparison.
        e.erase("time");
        e.erase("initialized");
        return e;
    }
};

// A design event carries nothing but its name; numbers such as a level are already part of that
// text.
json design(const std::string& name) {
    return {{"kind", "design"}, {"eventName", name}};
}
// An absent optional leaves its key out, because a null value would not equal a missing field. To
// give a score without a part2, pass nullopt in between: progression("Fail", "Failed_Level_4",
// std::nullopt, 0) has a score of 0 and no part2, while progression("Fail", "Bridge", "12.5") has
// a part2 and no score.
json progression(const std::string& status, const std::string& part1,
                 std::optional<std::string> part2 = std::nullopt,
                 std::optional<int> score = std::nullopt) {
    json e = {{"kind", "progression"}, {"status", status}, {"part1", part1}};
    if (part2) e["part2"] = *part2;
    if (score) e["score"] = *score;
    return e;
}
// The itemId is expected as an empty string, not left out. Amounts used here, such as 100 and
// 25.5, have exact binary values, so they come back from the recorder's text unchanged.
json resource(const std::string& flow, const std::string& currency, float amount,
              const std::string& itemType) {
    return {{"kind", "resource"}, {"flowType", flow},     {"currency", currency},
            {"amount", amount},   {"itemType", itemType}, {"itemId", ""}};
}

TEST_F(Vocabulary, EveryOperationSendsItsEvent) {
    struct Case {
        const char* name;
        std::function<void(RemoteValues&)> send;
        json expected;
    };
    using R = RemoteValues&;
    // Level scores are cut towards zero, not rounded: 7.9 gives 7, -3.7 gives -3 and -0.5 gives 0.
    // One too large for an int stops at its maximum, so 1e10 gives 2147483647. The FTUX names join
    // name and number without a separator, so "Tutorial" and 2 become FTUX_Tutorial2. The order of
    // arguments differs between neighbours: environment then mode in one, mode then environment in
    // the next.
    const Case cases[] = {
        {"first open, FTUX", [](R r) { r.LogOpenFirst_FTUX(); }, design("Open_First_FTUX")},
        {"custom FTUX", [](R r) { r.LogCustomFTUXEvent("Tapped_Help"); }, design("Tapped_Help")},
        {"FTUX start", [](R r) { r.LogLevelStart_FTUX("Tutorial", 2); },
         progression("Start", "FTUX_Tutorial2")},
        {"FTUX start, empty name", [](R r) { r.LogLevelStart_FTUX("", 4); },
         progression("Start", "FTUX_4")},
        {"FTUX failed", [](R r) { r.LogLevelCompleteFailed_FTUX("Tutorial", 2, 7.9f); },
         progression("Fail", "FTUX_Tutorial2", std::nullopt, 7)},
        {"FTUX complete", [](R r) { r.LogLevelCompleteSuccessful_FTUX("Bridge", -1, -3.7f); },
         progression("Complete", "FTUX_Bridge-1", std::nullopt, -3)},
        {"first open", [](R r) { r.LogOpenFirst(); }, design("Open_First")},
        {"game start", [](R r) { r.LogGameStart(); }, design("Game_Start")},
        {"player profile", [](R r) { r.LogPlayerProfile(); }, design("Player_Profile")},
        {"play button", [](R r) { r.LogPlayButton(); }, design("Play_Button")},
        {"character", [](R r) { r.LogCharacterSelected(); }, design("Character_Selected")},
        {"vehicle", [](R r) { r.LogVehicle_Selected(); }, design("Vehicle_Selected")},
        {"weapon", [](R r) { r.LogWeapon_Selected(); }, design("Weapon_Selected")},
        {"complete home", [](R r) { r.LogGameCompleteHome(); }, design("Game_Complete_Home")},
        {"complete restart", [](R r) { r.LogGameCompleteRestart(); },
         design("Game_Complete_Restart")},
        {"complete next", [](R r) { r.LogGameCompleteNext(); }, design("Game_Complete_Next")},
        {"failed home", [](R r) { r.LogGameFailedHome(); }, design("Game_Failed_Home")},
        {"failed restart", [](R r) { r.LogGameFailedRestart(); }, design("Game_Failed_Restart")},
        {"pause home", [](R r) { r.LogGamePauseHome(); }, design("Game_Pause_Home")},
        {"pause restart", [](R r) { r.LogGamePauseRestart(); }, design("Game_Pause_Restart")},
        {"pause resume", [](R r) { r.LogGamePauseResume(); }, design("Game_Pause_Resume")},
        {"selected level", [](R r) { r.LogSelectedLevel(7); }, design("Selected_Level_7")},
        {"selected level -1", [](R r) { r.LogSelectedLevel(-1); }, design("Selected_Level_-1")},
        {"selected mode", [](R r) { r.LogSelectedMode(3); }, design("Selected_Mode_3")},
        {"mode and level", [](R r) { r.LogModeNSelectedLevel(2, 10); },
         design("Mode2_Selected_Level_10")},
        {"environment", [](R r) { r.LogSelectedEnviornment(0); }, design("Selected_Env_0")},
        {"environment first, then mode", [](R r) { r.LogSelectedEnviornmentMode(2, 5); },
         design("Selected_Env2_Mode5")},
        {"mode first, then environment and level",
         [](R r) { r.LogSelectedEnviornmentModeLevel(5, 2, 9); },
         design("Mode5_Env2_Selected_Level_9")},
        {"level start", [](R r) { r.LogLevelStart(12); }, progression("Start", "Start_Level_12")},
        {"mode level start", [](R r) { r.LogLevelStart(1, 3); },
         progression("Start", "Mode1_Start_Level_3")},
        {"mode env level start", [](R r) { r.LogLevelStart(1, 2, 3); },
         progression("Start", "Mode1_Env2_Start_Level_3")},
        {"level failed", [](R r) { r.LogLevelCompleteFailed(4, 0.5f); },
         progression("Fail", "Failed_Level_4", std::nullopt, 0)},
        {"mode level failed", [](R r) { r.LogLevelCompleteFailed(1, 3, 12.9f); },
         progression("Fail", "Mode1_Failed_Level_3", std::nullopt, 12)},
        {"mode env level failed", [](R r) { r.LogLevelCompleteFailed(1, 2, 3, 40.9f); },
         progression("Fail", "Mode1_Env2_Failed_Level_3", std::nullopt, 40)},
        {"level complete", [](R r) { r.LogLevelCompleteSuccessful(4, 99.99f); },
         progression("Complete", "Complete_Level_4", std::nullopt, 99)},
        {"mode level complete", [](R r) { r.LogLevelCompleteSuccessful(2, 4, -0.5f); },
         progression("Complete", "Mode2_Complete_Level_4", std::nullopt, 0)},
        {"mode env level complete", [](R r) { r.LogLevelCompleteSuccessful(3, 1, 20, 1e10f); },
         progression("Complete", "Mode3_Env1_Complete_Level_20", std::nullopt, 2147483647)},
        {"task start", [](R r) { r.LogTaskStart("Bridge"); }, progression("Start", "Bridge")},
        {"task failed: the score is text, not a score",
         [](R r) { r.LogTaskFailed("Bridge", 12.5f); }, progression("Fail", "Bridge", "12.5")},
        {"task done", [](R r) { r.LogTaskSuccessful("Hose", 0.1f); },
         progression("Complete", "Hose", "0.1")},
        {"custom", [](R r) { r.LogCustomEvent("Opened_Map"); }, design("Opened_Map")},
        {"coins spent", [](R r) { r.LogResourceEvent(false, 100, "Vehicle"); },
         resource("Sink", "Coins", 100, "Vehicle")},
        {"coins gained", [](R r) { r.LogResourceEvent(true, 25.5f, "Mission"); },
         resource("Source", "Coins", 25.5f, "Mission")},
        {"reward, always a sink", [](R r) { r.LogRewardEvent(500, "Video"); },
         resource("Sink", "VirtualCurrency", 500, "Video")},
        {"shop purchase", [](R r) { r.LogShopPurchaseEvent(3000, "Vehicle5", "Ladder Truck"); },
         json{{"kind", "business"},
              {"currency", "Virtual Currency"},
              {"amount", 3000},
              {"itemType", "Shop Purchase"},
              {"itemId", "Vehicle5"},
              {"cartType", "Ladder Truck"}}},
    };
    // No frame is stepped here, so the whole table runs before the facade's start hook. The events
    // must be recorded without waiting for the service to start.
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(only(c.send), c.expected);
    }
}

// A locale whose decimal separator is a comma.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(Vocabulary, TaskScoresFollowTheLocalesDecimalSeparator) {
    start();
    // The locale takes ownership of the facet, so the `new` needs no delete. The previous global
    // locale is kept because the setting is process-wide and would otherwise reach later tests.
    const std::locale before =
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const json failed = only([](RemoteValues& r) { r.LogTaskFailed("Bridge", 12.5f); });
    const json done = only([](RemoteValues& r) { r.LogTaskSuccessful("Bridge", 3); });
    // Both events are captured as JSON first, so the checks run with the old locale back in place.
    // The score of 3 has no fraction and therefore shows no separator at all.
    std::locale::global(before);
    EXPECT_EQ(failed, progression("Fail", "Bridge", "12,5"));
    EXPECT_EQ(done, progression("Complete", "Bridge", "3"));
}

// The general numeric format: plain digits for everyday scores, the exponent form only for
// very large or very small ones.
TEST_F(Vocabulary, TaskScoresAreWrittenInTheGeneralNumericFormat) {
    struct Case {
        float score;
        const char* text;
    };
    // Size alone doesn't pick the form: 16777216, with eight significant digits, stays plain,
    // while the smaller 1e7, with one, becomes 1E+07. On the small side 0.0001 stays plain and
    // 0.00001 turns into 1E-05. The exponent has a sign and at least two digits. The digits are
    // just enough to identify the float, so 0.1f gives "0.1" and not its longer exact value.
    const Case cases[] = {
        {12.5f, "12.5"},
        {0, "0"},
        {-60, "-60"},
        {100000, "100000"},
        {1234567, "1234567"},
        {16777216, "16777216"},
        {1e7f, "1E+07"},
        {1.5e9f, "1.5E+09"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {-0.000015f, "-1.5E-05"},
        {3.4028235e38f, "3.4028235E+38"},
        {0.1f, "0.1"},
        {1.25e-3f, "0.00125"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(only([&](RemoteValues& r) { r.LogTaskSuccessful("Hose", c.score); }),
                  progression("Complete", "Hose", c.text));
    }
    // The separator follows the locale in the exponent form too: 1.5e9 must give "1,5E+09" under
    // the comma.
    const std::locale before =
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const json large = only([](RemoteValues& r) { r.LogTaskFailed("Bridge", 1.5e9f); });
    std::locale::global(before);
    EXPECT_EQ(large, progression("Fail", "Bridge", "1,5E+09"));
}

// Follows one event from before the service's start and one from after it into the file, where the
// initialize event must sit between them.
TEST_F(Vocabulary, TheFacadeStartsTheServiceAndEventsGoToTheDataFolder) {
    start();
    facade->LogSelectedLevel(-1); // before the facade's start hook: sent all the same
    // One frame is enough for the facade's start hook to run and initialize the service.
    step();
    EXPECT_TRUE(analytics->initialized());
    facade->LogGameStart();
    // The recorder is still alive while the file is read, so the events must have reached the disk
    // already and not wait for its destructor.
    std::ifstream in(analytics->file());
    std::vector<json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
    // Stops the test on a wrong count, since the checks below index three entries.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["eventName"], "Selected_Level_-1");
    EXPECT_EQ(lines[0]["initialized"], false);
    EXPECT_EQ(lines[1]["kind"], "initialize");
    EXPECT_EQ(lines[2]["eventName"], "Game_Start");
    EXPECT_EQ(lines[2]["initialized"], true);
}

} // namespace
} // namespace fl::adstest
