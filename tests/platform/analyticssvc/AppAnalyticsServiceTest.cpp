/*
 * Checks the app analytics service and the Task type that its asynchronous calls return. Such a
 * call hands back a task at once; the service settles it after a latency, and a continuation
 * attached with thenOnMainThread runs inside a world frame and settles a second task with what it
 * returned or threw. That is why the asynchronous tests step frames by hand and look at the state
 * between them. Events and configuration calls need no frames and can be read back at once. The
 * Task tests at the end use a bare World without the service.
 */
#include "platform/analyticssvc/AppAnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/FrameTime.h"
#include "tests/support/Json.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <unistd.h>

namespace fl {
namespace {
namespace fs = std::filesystem;
using test::Json;

using test::kExactDt;

class AppAnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::setQuiet(true); }
    // Each call replaces the world and with it the service made before, so a reference from an
    // earlier call is dead afterwards. The settings are taken by value; the latency set here
    // overrides the caller's without changing their copy.
    AppAnalyticsService& make(AppAnalyticsSettings s = {}) {
        world = std::make_unique<World>();
        s.latency = 0.25; // done in frame 2, continuations in frame 3
        return world->add(std::make_unique<AppAnalyticsService>(dir, s));
    }
    test::TempDir tmp{"appanalytics"};
    const fs::path& dir = tmp.path();
    // Declared after tmp so that it is destroyed first: the service goes away while its directory
    // still exists.
    std::unique_ptr<World> world;
};

TEST_F(AppAnalyticsTest, TheDependencyCheckContinuesOnTheMainLoopAfterItsLatency) {
    for (DependencyStatus status :
         {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
        SCOPED_TRACE(dependencyStatusName(status));
        // Both passes use the same directory, so what the first one wrote is removed before the
        // second service is made.
        fs::remove_all(dir);
        auto& a = make({status});
        std::vector<std::pair<uint64_t, bool>> ran;
        std::optional<DependencyStatus> got;
        a.checkAndFixDependencies().thenOnMainThread([&](Task<DependencyStatus> t) {
            ran.emplace_back(world->time().frameCount, MainThread::isMain());
            got = t.result();
        });
        // One frame more than the continuation needs. If it ran twice, a second pair would appear
        // in the list; the one expected pair says frame 3, on the main thread.
        for (int i = 0; i < 4; ++i) world->frame(kExactDt);
        EXPECT_EQ(ran, (std::vector<std::pair<uint64_t, bool>>{{3, true}}));
        EXPECT_EQ(got, status);
        const auto r = test::parsed(a.recentEvents());
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0]["kind"], "checkAndFixDependencies");
        EXPECT_EQ(r[0]["status"], dependencyStatusName(status));
    }
}

TEST_F(AppAnalyticsTest, TheInstanceIdTaskHandsItsOutcomeOnThroughTheContinuation) {
    struct Case {
        TaskOutcome outcome;
        TaskStatus status;
        const char* line;
    };
    const Case cases[] = {
        {TaskOutcome::Complete, TaskStatus::Completed, "id"},
        {TaskOutcome::Fault, TaskStatus::Faulted, "error No id today."},
        {TaskOutcome::Cancel, TaskStatus::Canceled, "canceled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AppAnalyticsSettings s;
        s.instanceIdOutcome = c.outcome;
        s.instanceIdError = "No id today.";
        auto& a = make(s);
        std::string seen;
        // The continuation returns a task, not a string, and out is still a Task<std::string>: it
        // takes over the outcome of the returned task, be that completed, faulted or canceled.
        Task<std::string> out =
            a.getAnalyticsInstanceIdAsync().thenOnMainThread([&](Task<std::string> t) {
                seen = t.isCanceled() ? "canceled" : t.isFaulted() ? "error " + t.error() : "id";
                return t;
            });
        world->frame(kExactDt);
        world->frame(kExactDt);
        // After two frames the service's own task is settled, but out depends on the continuation,
        // which waits for frame 3.
        EXPECT_FALSE(out.isDone()) << "the continuation has not run yet";
        world->frame(kExactDt);
        EXPECT_EQ(seen, c.line);
        EXPECT_EQ(out.status(), c.status);
        // The result is read for the completed case alone, because result() throws on a faulted
        // task.
        if (c.status == TaskStatus::Completed) {
            EXPECT_TRUE(std::regex_match(out.result(), std::regex("[0-9a-f]{32}")));
        }
        if (c.status == TaskStatus::Faulted) {
            EXPECT_EQ(out.error(), "No id today.");
        }
    }
}

TEST_F(AppAnalyticsTest, TheInstanceIdFollowsTheSeedAndChangesOnReset) {
    // Builds a fresh world and service for each id and reads the task directly, without a
    // continuation. The three frames are there to let the latency pass before result() is called.
    auto idOf = [&](uint64_t seed, bool reset) {
        AppAnalyticsSettings s;
        s.seed = seed;
        auto& a = make(s);
        if (reset) a.resetAnalyticsData();
        auto t = a.getAnalyticsInstanceIdAsync();
        for (int i = 0; i < 3; ++i) world->frame(kExactDt);
        return t.result();
    };
    EXPECT_EQ(idOf(1, false), idOf(1, false));
    // All these services share one directory, so this would fail if an id were carried over from
    // an earlier service instead of following the seed.
    EXPECT_NE(idOf(1, false), idOf(2, false));
    EXPECT_NE(idOf(1, false), idOf(1, true));
}

TEST_F(AppAnalyticsTest, EventsKeepTheirParametersInOrderWithTheirKinds) {
    // The float 3.14f widens to 3.140000104904175, not to 3.14, so the expected JSON below spells
    // out those digits. The parameters are compared as an array, which makes their order count.
    auto& a = make();
    a.logEvent(AppAnalyticsService::kEventLevelUp,
               {{AppAnalyticsService::kParameterLevel, 5},
                {AppAnalyticsService::kParameterCharacter, "mrspoon"},
                {"hit_accuracy", static_cast<double>(3.14f)}});
    a.logEvent("progress", {{"percent", 0.4f}});
    a.logEvent(AppAnalyticsService::kEventLogin);
    const auto r = test::parsed(a.recentEvents());
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(
        r[0]["parameters"],
        Json::parse(R"([{"name": "level", "value": 5}, {"name": "character", "value": "mrspoon"},
                              {"name": "hit_accuracy", "value": 3.140000104904175}])"));
    // The JSON library treats 5 and 5.0 as equal, so the comparison above would miss an integer
    // turned into a double. The kind needs its own check.
    EXPECT_TRUE(r[0]["parameters"][0]["value"].is_number_integer());
    EXPECT_EQ(r[1]["parameters"][0]["value"].get<double>(), static_cast<double>(0.4f));
    // An event without parameters still has the field, as an empty array and not as null.
    EXPECT_EQ(r[2]["parameters"], Json::array());
    // The first line belongs to the level-up event. Looking at its raw text shows that the file
    // keeps the full digits too, not just the list in memory.
    std::ifstream in(a.file());
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find("3.140000104904175"), std::string::npos) << first;
}

TEST_F(AppAnalyticsTest, ConfigurationCallsAreRecordedAsLines) {
    auto& a = make();
    a.setAnalyticsCollectionEnabled(true);
    a.setUserProperty(AppAnalyticsService::kUserPropertySignUpMethod, "Google");
    a.setUserId("uber_user_510");
    // The duration is recorded in whole seconds: 30 minutes become 30 * 60 = 1800.
    a.setSessionTimeoutDuration(std::chrono::minutes(30));
    a.resetAnalyticsData();
    std::ifstream in(a.file());
    std::vector<Json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(Json::parse(l));
    // Five calls give five lines in call order, which is what lets the checks below go by index.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["enabled"], true);
    EXPECT_EQ(lines[1]["name"], "sign_up_method");
    EXPECT_EQ(lines[1]["value"], "Google");
    EXPECT_EQ(lines[2]["userId"], "uber_user_510");
    EXPECT_EQ(lines[3]["seconds"], 1800);
    EXPECT_EQ(lines[4]["kind"], "resetAnalyticsData");
}

TEST(Task, AContinuationRunsOnTheMainLoopWhateverThreadFinishedTheTask) {
    World world; // claims the main thread
    Task<int> task;
    std::vector<std::pair<int, bool>> ran;
    Task<int> doubled = task.thenOnMainThread([&](Task<int> t) {
        ran.emplace_back(t.result(), MainThread::isMain());
        return t.result() * 2;
    });
    // The lambda holds a copy of the task, and completing the copy settles the original, since
    // copies share one state. Joining at once means the outcome is already there when the next
    // line looks, so an empty list is not a matter of thread timing.
    std::thread([task] { task.complete(21); }).join();
    EXPECT_TRUE(ran.empty()) << "nothing runs until the main loop takes it";
    world.frame(kExactDt);
    EXPECT_EQ(ran, (std::vector<std::pair<int, bool>>{{21, true}}));
    // The frame that ran the continuation also settled the task it feeds: 21 * 2 = 42.
    EXPECT_EQ(doubled.result(), 42);
    // Attached after the outcome: it still goes through the main loop.
    bool late = false;
    task.thenOnMainThread([&](Task<int>) { late = true; });
    EXPECT_FALSE(late);
    world.frame(kExactDt);
    EXPECT_TRUE(late);
}

TEST(Task, AnErrorInTheContinuationFaultsTheTaskItReturns) {
    World world;
    Task<int> task;
    auto out = task.thenOnMainThread([](Task<int> t) -> int {
        // Throws inside the continuation. The frame must not let the exception out; it becomes the
        // fault of the returned task.
        t.result(); // faulted: the engine's error
        return 0;
    });
    task.fault("disk full");
    EXPECT_THROW(task.result(), EngineError);
    world.frame(kExactDt);
    EXPECT_TRUE(out.isFaulted());
    // This is the message of the exception thrown by result(), not "disk full". The first task's
    // reason does not travel on unless the continuation passes it.
    EXPECT_EQ(out.error(), "the task did not complete");
    task.complete(5); // the first outcome stays
    EXPECT_EQ(task.error(), "disk full");
}

} // namespace
} // namespace fl
