/*
 * Starts the analytics components in a World that advances only when told to, then compares three
 * outputs: the records the services keep, the text the handler gathers in logText, and the shared
 * Log. The fixture's make() has to come first, because it builds the world and sets the pointers
 * that the other helpers read. Answers from the app analytics service arrive as frames pass, so a
 * test steps frames() between asking and checking. Calls that log or send an event are checked
 * straight after the call.
 */
#include "analytics/AnalyticsTypes.h"
#include "analytics/FirebaseHandler.h"
#include "analytics/GAEvents.h"
#include "platform/analyticssvc/AnalyticsService.h"
#include "platform/analyticssvc/AppAnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/FrameTime.h"
#include "tests/support/Json.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fl {
namespace {
using nlohmann::json;

using test::kDt;

class AnalyticsStartup : public ::testing::Test {
  protected:
    // May run several times in one test: every call clears the Log and builds a new world, so
    // counts such as errorLines() cover the latest round only. With the settings left at their
    // defaults the dependency check ends in Available.
    void make(AppAnalyticsSettings s = {}) {
        registerAnalyticsTypes();
        Log::setQuiet(true);
        Log::clear();
        // The assignment destroys the world of an earlier round, so app, game and handler point at
        // nothing valid until the lines below set them again.
        world = std::make_unique<World>();
        app = &world->add(std::make_unique<AppAnalyticsService>(tmp.path(), s));
        game = &world->add(std::make_unique<AnalyticsService>(tmp.path()));
        SceneObject& o = world->createObject("Ads");
        handler = &o.add<FirebaseHandler>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kDt);
    }
    // Whole records compared with expected ones, so this file keeps the JSON library.
    std::vector<json> appEvents() const {
        // Parsed afresh on each call and returned by value, so a caller may erase keys without
        // touching the service's records. A record that is not valid JSON makes parse() throw,
        // which fails the test.
        std::vector<json> out;
        for (const auto& r : app->recentEvents()) out.push_back(json::parse(r));
        return out;
    }
    // Keeps the order of the calls, so comparing the whole list also catches a call that is
    // missing, extra or out of turn.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (auto& e : appEvents()) out.push_back(e["kind"]);
        return out;
    }
    int errorLines() const {
        int n = 0;
        // rfind() with position 0 can match only at the very start of the line, so "error:"
        // further inside a message is not counted.
        for (auto& l : Log::lines()) n += l.rfind("error:", 0) == 0;
        return n;
    }

    // Declared before the world, so the folder is removed only after the world and its services
    // are gone. All rounds of one test share it.
    test::TempDir tmp{"analytics-startup"};
    std::unique_ptr<World> world;
    // The world owns the services and the handler; these three pointers are only borrowed from it.
    AppAnalyticsService* app = nullptr;
    AnalyticsService* game = nullptr;
    FirebaseHandler* handler = nullptr;
};

TEST_F(AnalyticsStartup, AvailableDependenciesConfigureTheServiceOnTheMainLoop) {
    make();
    frames(1);
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::UnavailableOther); // still checking
    frames(10); // the service's latency is 0.1 s
    EXPECT_TRUE(handler->firebaseInitialized);
    EXPECT_EQ(handler->dependencyStatus, DependencyStatus::Available);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"checkAndFixDependencies",
                                                 "setAnalyticsCollectionEnabled", "setUserProperty",
                                                 "setUserId", "setSessionTimeoutDuration"}));
    // The indexes follow the order checked above: 0 is the dependency check, 2 the user property,
    // 3 the user id and 4 the session timeout, whose 1800 seconds are half an hour.
    const auto e = appEvents();
    EXPECT_EQ(e[2]["name"], "sign_up_method");
    EXPECT_EQ(e[2]["value"], "Google");
    EXPECT_EQ(e[3]["userId"], "uber_user_510");
    EXPECT_EQ(e[4]["seconds"], 1800);
    EXPECT_EQ(handler->logText, "Enabling data collection.\nSet user properties.\n");
    EXPECT_TRUE(Log::contains("Enabling data collection."));
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(AnalyticsStartup, AnyOtherStatusLogsOnceAndLeavesTheServiceUnconfigured) {
    // UnavailableOther is also the value the handler holds while it is still waiting, so for that
    // status the field alone proves nothing. The error line is what shows that the answer came.
    for (DependencyStatus status :
         {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableUpdaterequired,
          DependencyStatus::UnavailableOther}) {
        SCOPED_TRACE(dependencyStatusName(status));
        AppAnalyticsSettings s;
        s.dependencyStatus = status;
        make(s);
        // Runs well past the 0.1 s latency, so the single error line below also shows that the
        // message is not repeated on later frames.
        frames(30);
        EXPECT_FALSE(handler->firebaseInitialized);
        EXPECT_EQ(handler->dependencyStatus, status);
        EXPECT_EQ(kinds(), (std::vector<std::string>{"checkAndFixDependencies"}));
        EXPECT_EQ(errorLines(), 1);
        EXPECT_TRUE(Log::contains("error: Could not resolve all Firebase dependencies: " +
                                  std::string(dependencyStatusName(status))));
        EXPECT_EQ(handler->logText, "");
    }
}

TEST_F(AnalyticsStartup, AHandlerGoneBeforeTheAnswerIsLeftAlone) {
    make();
    frames(1);
    // One frame has sent the request and its answer is still pending. From here the handler
    // pointer must not be used, so the checks read only the service and the Log; a late answer
    // that still reached the handler would show up as set... records.
    world->destroy(handler->object());
    frames(20);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"checkAndFixDependencies"}));
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(AnalyticsStartup, TheLogKeepsAtMostItsBoundDroppingWholeOldLines) {
    make();
    const std::string full(16381, 'a'); // with its newline: exactly the bound
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string want;
    };
    const Case cases[] = {
        {"exactly the bound stays", {full}, full + "\n"},
        {"one more line drops the oldest", {full, "b"}, "b\n"},
        {"old lines go first, as few as needed",
         {"one", "two", std::string(16374, 'c')},
         "two\n" + std::string(16374, 'c') + "\n"},
        {"a line longer than the bound leaves nothing", {"kept?", std::string(20000, 'x')}, ""},
        // Letters beyond the basic plane count twice; three-byte ones once.
        {"UTF-16 units, not bytes",
         {std::string(16377, 'd'), "\xF0\x9F\x94\xA5\xE2\x82\xAC"},
         std::string(16377, 'd') + "\n\xF0\x9F\x94\xA5\xE2\x82\xAC\n"},
        {"... and one unit more is too many",
         {std::string(16378, 'd'), "\xF0\x9F\x94\xA5\xE2\x82\xAC"},
         "\xF0\x9F\x94\xA5\xE2\x82\xAC\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler->logText.clear();
        for (const auto& l : c.lines) handler->DebugLog(l);
        // Compared first because a wrong length prints two short numbers. Both sides are in bytes
        // here, unlike the bound.
        EXPECT_EQ(handler->logText.size(), c.want.size());
        EXPECT_TRUE(handler->logText == c.want); // not printed: the texts are long
    }
}

TEST_F(AnalyticsStartup, TheInstanceIdIsLoggedForEachOfItsThreeOutcomes) {
    struct Case {
        TaskOutcome outcome;
        TaskStatus status;
        std::string line; // "" : the id itself follows "App instance ID: "
    };
    const Case cases[] = {
        {TaskOutcome::Complete, TaskStatus::Completed, ""},
        {TaskOutcome::Fault, TaskStatus::Faulted,
         "Encounted an error fetching app instance ID No id today."},
        {TaskOutcome::Cancel, TaskStatus::Canceled, "App instance ID fetch was canceled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AppAnalyticsSettings s;
        s.instanceIdOutcome = c.outcome;
        // Set for all three outcomes, but only the fault is expected to show it.
        s.instanceIdError = "No id today.";
        make(s);
        frames(10);
        // The frames above let startup finish and write its own two lines; they are cleared so
        // that only the id's line remains to compare.
        handler->logText.clear();
        Task<std::string> t = handler->DisplayAnalyticsInstanceId();
        frames(10);
        // Stops the test on a wrong status, because the next statement reads t.result() when the
        // id is expected.
        ASSERT_EQ(t.status(), c.status);
        const std::string want =
            c.line.empty() ? "App instance ID: " + t.result() + "\n" : c.line + "\n";
        EXPECT_EQ(handler->logText, want);
        if (c.status == TaskStatus::Faulted) {
            EXPECT_EQ(t.error(), "No id today.");
        }
    }
}

TEST_F(AnalyticsStartup, SampleOperationsLogTheirLineAndSendTheirEvent) {
    make();
    frames(10);
    struct Case {
        std::function<void(FirebaseHandler&)> op;
        std::string line;
        json event; // the recorded call without its time
    };
    // The long decimals are floats widened to double: 0.4f becomes 0.4000000059604645 and 3.14f
    // becomes 3.140000104904175, so writing 0.4 here would not compare equal. In this brace syntax
    // a list made up of [string, value] pairs turns into an object; the additional braces around
    // it make the array of parameters.
    const Case cases[] = {
        {[](FirebaseHandler& h) { h.AnalyticsLogin(); },
         "Logging a login event.",
         {{"kind", "event"}, {"name", "login"}, {"parameters", json::array()}}},
        {[](FirebaseHandler& h) { h.AnalyticsProgress(); },
         "Logging a progress event.",
         {{"kind", "event"},
          {"name", "progress"},
          {"parameters", {{{"name", "percent"}, {"value", 0.4000000059604645}}}}}},
        {[](FirebaseHandler& h) { h.AnalyticsScore(); },
         "Logging a post-score event.",
         {{"kind", "event"},
          {"name", "post_score"},
          {"parameters", {{{"name", "score"}, {"value", 42}}}}}},
        {[](FirebaseHandler& h) { h.FireBaseEventTest(); },
         "Logging a post-score event.",
         {{"kind", "event"},
          {"name", "post_score"},
          {"parameters", {{{"name", "score"}, {"value", 42}}}}}},
        {[](FirebaseHandler& h) { h.AnalyticsGroupJoin(); },
         "Logging a group join event.",
         {{"kind", "event"},
          {"name", "join_group"},
          {"parameters", {{{"name", "group_id"}, {"value", "spoon_welders"}}}}}},
        {[](FirebaseHandler& h) { h.AnalyticsLevelUp(); },
         "Logging a level up event.",
         {{"kind", "event"},
          {"name", "level_up"},
          {"parameters",
           {{{"name", "level"}, {"value", 5}},
            {{"name", "character"}, {"value", "mrspoon"}},
            {{"name", "hit_accuracy"}, {"value", 3.140000104904175}}}}}},
        {[](FirebaseHandler& h) { h.ResetAnalyticsData(); },
         "Reset analytics data.",
         {{"kind", "resetAnalyticsData"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        handler->logText.clear();
        c.op(*handler);
        EXPECT_EQ(handler->logText, c.line + "\n");
        // No frame runs between the operation and this read, so the record has to exist as soon as
        // the operation returns. The last record is the operation's own, after those of startup.
        json e = appEvents().back();
        // Erasing a key that is absent changes nothing, so the same two lines serve the event
        // records and the reset record.
        e.erase("time");
        e.erase("collectionEnabled");
        EXPECT_EQ(e, c.event);
    }
}

TEST_F(AnalyticsStartup, GameAnalyticsStartsAndSendsItsTestEvent) {
    make();
    GAEvents& ga = handler->object().add<GAEvents>();
    // One frame is enough for this service to be initialized, unlike the delayed answer of the app
    // analytics service. The two keep separate records, so startup's set... calls do not appear in
    // the list below.
    frames(1);
    EXPECT_TRUE(game->initialized());
    ga.EventTest();
    const auto e = test::parsed(game->recentEvents());
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]["kind"], "initialize");
    EXPECT_EQ(e[1]["kind"], "design");
    EXPECT_EQ(e[1]["eventName"], "GA Is Working Properly");
}

} // namespace
} // namespace fl
