/*
 * Plays missions headless and checks how they end: the scene reached, the stars, time and pay
 * stored in the preferences, and the errors logged. The parameterised suites run whole missions
 * through runMission with the autopilot driving, while the MissionWorld cases step a live game and
 * reach into it by moving objects, setting HUD fields or calling handlers by hand. Those cases
 * enter a level first and step until the scene's singletons exist, because they then use instances
 * such as UIManager::instance directly. A few cases near the end build a bare World or a copied
 * asset folder instead, to try out one trigger or damaged data.
 */
#include "game/mission/CutSceneFinishPoint.h"
#include "game/mission/GamePlayManager.h"
#include "game/mission/cutscene.h"
#include "game/mission/firefightertrigger.h"
#include "game/mission/levelscript.h"
#include "game/mission/propsscript.h"
#include "game/mission/stonefalltrigger.h"
#include "game/mission/trigger.h"
#include "game/mission/vehicleanglecheck.h"
#include "game/mission/vehiclehitcheck.h"
#include "game/presentation/HandleTyreGrip.h"
#include "game/presentation/MenuCamRotate.h"
#include "game/presentation/vehiclesoundmanager.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/anim/Animator.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/MissionGame.h"
#include "tests/support/MissionRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace fl {
namespace {

// The levels whose 15 s intro holds the countdown.
bool hasIntro(int level) {
    // The first level of each group of five. MissionLevels adds 15 s to the deadline of these:
    // level 6 may show its results up to 15 s after its countdown's length, level 7 may not.
    return level == 1 || level == 6 || level == 11 || level == 16;
}

// The README's game design table: with the traffic giving way, the autopilot with vehicle 1
// earns three stars on every level.
int expectedStars(int) {
    // The parameter has no name because the answer does not depend on the level. A level that is
    // meant to earn fewer stars needs its own branch here, or MissionLevels fails on it.
    return 3;
}

// The longest the player's vehicle stands still while the autopilot has it (traffic on): the
// traffic gives way, so it never waits long.
struct StandingWatch {
    // since is the game time at which the present stand began, or -1 while there is none. longest
    // is the record in seconds over the whole mission and is never reset.
    double since = -1, longest = 0;
    // Must be called once per frame, since a stand is measured from the frames that see it.
    // Stopping at 42.0 and still standing at 43.5 makes longest 1.5; moving off then clears since
    // but keeps the 1.5.
    void frame(Game& g) {
        const SceneObject* p = g.world().findWithTag("Player");
        const Autopilot* pilot = p ? p->find<Autopilot>() : nullptr;
        const double now = g.world().time().time;
        // Time without an enabled autopilot or without control, such as a cutscene, is no stand.
        // It also breaks off one that had begun, so the seconds before and after a cutscene are
        // not added up.
        if (!pilot || !pilot->enabled() || !p->get<VehicleController>().canControl) {
            since = -1;
        } else if (std::abs(p->get<VehicleController>().speed()) > 1) {
            since = -1;
        } else {
            // The first standing frame only sets the start and so adds a stand of 0 s. The
            // absolute speed is compared above, so a vehicle that is reversing counts as moving.
            if (since < 0) since = now;
            longest = std::max(longest, now - since);
        }
    }
};

class MissionLevels : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { Log::setQuiet(true); }
};

TEST_P(MissionLevels, AutopilotWithVehicle1CompletesInTimeWithTheTablesStars) {
    const int level = GetParam();
    test::TempDir tmp("levels");
    StandingWatch still;
    // Stays at -1 until a frame finds a traffic spawner and then keeps that spawner's range. If no
    // spawner ever appears, the -1 fails the check after the run, so missing traffic cannot pass
    // as traffic that gives way.
    float yieldRange = -1;
    const test::MissionOutcome r =
        test::runMission(tmp, level, 1, "at 0.5 drive on\n", 400, [&](Game& g) {
            still.frame(g);
            if (yieldRange < 0)
                if (const TrafficSpawner* t = g.world().findComponent<TrafficSpawner>())
                    yieldRange = t->yieldRange;
        });
    const double longestStill = still.longest;
    EXPECT_GT(yieldRange, 0) << "the mission's traffic gives way to the vehicle";
    // Printed ahead of the ASSERT below, so that the figures of a mission that never ended are in
    // the test output too.
    std::printf("level %2d: countdown %3.0f s, results at %6.1f s, %s, %d s left, %d stars, "
                "paid %d, standing at most %.1f s%s%s\n",
                level, r.levelTime, r.seconds, r.gameOver.c_str(), r.time, r.stars, r.totalEarning,
                longestStill, r.firstError.empty() ? "" : ", ", r.firstError.c_str());
    EXPECT_LE(longestStill, 3.0);
    // The checks that follow read the outcome, which means something only once the mission is
    // over, so the test stops here otherwise.
    ASSERT_TRUE(r.over);
    EXPECT_LE(r.seconds, r.levelTime + (hasIntro(level) ? 15 : 0));
    EXPECT_EQ(r.gameOver, "LevelCompleted");
    EXPECT_EQ(r.stars, expectedStars(level));
    EXPECT_GT(r.time, 0);
    // Each whole second left pays 5 on top of the stars' earning: with 43 s left the total is the
    // earning plus 215.
    EXPECT_EQ(r.totalEarning, r.earning + 5 * r.time);
    EXPECT_EQ(r.firstError, "");
}

// The end of Range is excluded, so this gives levels 1 to 20.
INSTANTIATE_TEST_SUITE_P(All, MissionLevels, ::testing::Range(1, 21),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Every vehicle on every level: 200 missions. CI drives the other nine vehicles on the three
// hardest levels (the tight turns of 7, the climbs of 13, the longest road, 20; level 7 alone
// under the sanitizers); FL_ALL_DRIVES=1 (scripts/drive-all) drives them all.
struct VehicleCase {
    int level, vehicle;
};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true; // a drive costs ten times more: the tight turns of 7 only
#else
constexpr bool kSanitized = false;
#endif
// Gives 27 cases by default (three levels with vehicles 2 to 10), 9 under the sanitizers and 200
// with the variable set. Vehicle 1 is left out of the shorter lists because MissionLevels already
// drives it on every level.
std::vector<VehicleCase> vehicleCases() {
    std::vector<VehicleCase> v;
    // Only the presence of the variable counts; its value is not read.
    const bool all = std::getenv("FL_ALL_DRIVES") != nullptr;
    for (int l = 1; l <= 20; ++l)
        if (all || l == 7 || (!kSanitized && (l == 13 || l == 20)))
            for (int k = all ? 1 : 2; k <= 10; ++k) v.push_back({l, k});
    return v;
}

// What the README promises of the other vehicles ("within N seconds of vehicle 1's time left")
// and its missions table's seconds left for vehicle 1, read from the README itself, so that the
// text stays true to the drives.
struct ReadmePromise {
    // Stays at -1 when the README has no matching sentence or uses a number word missing from the
    // table of words. The ASSERT_GT in MissionVehicles turns that into a failure.
    int spread = -1;
    std::map<int, int> vehicle1Left; // level -> seconds left
};
// The README is read and parsed on the first call only. The static then serves every later case in
// the same process, and the returned reference stays valid to the end.
const ReadmePromise& readmePromise() {
    static const ReadmePromise p = [] {
        ReadmePromise r;
        // The README is expected next to the assets folder. If it cannot be opened the text is
        // empty, and the result keeps a spread of -1 and an empty map.
        std::ifstream in(std::string(FL_TEST_ASSETS) + "/../README.md");
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        // The sentence may be wrapped over two lines in the README, so it is searched for in a
        // copy with its line breaks turned into spaces. The table is read from the unchanged text,
        // because its pattern is anchored to the start of a line.
        std::string flat = all;
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        std::smatch m;
        const std::map<std::string, int> words = {{"a", 1},     {"one", 1},  {"two", 2},
                                                  {"three", 3}, {"four", 4}, {"five", 5}};
        if (std::regex_search(flat, m, std::regex(R"(within (\w+) seconds? of vehicle 1)")) &&
            words.count(m[1]))
            r.spread = words.at(m[1]);
        // | 13 | Mountain Pass | 145 s | 101.2 s | 43 | 2 | 1385 | ...
        const std::regex row(R"(^\| (\d+) \| [^|]+ \| \d+ s \| [\d.]+ s \| (\d+) \| \d \|)");
        // The sample row above gives vehicle1Left[13] = 43: the first number is the level, and the
        // time columns between are matched but not captured. Heading and separator rows drop out
        // because their first cell is not a number. A change to the table's columns must be
        // followed in the pattern.
        std::istringstream lines(all);
        for (std::string l; std::getline(lines, l);)
            if (std::regex_search(l, m, row)) r.vehicle1Left[std::stoi(m[1])] = std::stoi(m[2]);
        return r;
    }();
    return p;
}

class MissionVehicles : public ::testing::TestWithParam<VehicleCase> {
  protected:
    void SetUp() override { Log::setQuiet(true); }
};

// Drives one vehicle through one level and compares its time left with the README's figure for
// vehicle 1 on that level. A change to the driving or to the vehicles can therefore call for new
// figures in the README as well as here.
TEST_P(MissionVehicles, AutopilotCompletesTheLevelWithAtLeastTwoStars) {
    const VehicleCase c = GetParam();
    test::TempDir tmp("vehicles");
    StandingWatch still;
    const test::MissionOutcome r = test::runMission(tmp, c.level, c.vehicle, "at 0.5 drive on\n",
                                                    400, [&](Game& g) { still.frame(g); });
    std::printf("level %2d vehicle %2d: results at %6.1f s, %s, %d s left, %d stars, standing at "
                "most %.1f s\n",
                c.level, c.vehicle, r.seconds, r.gameOver.c_str(), r.time, r.stars, still.longest);
    EXPECT_EQ(r.gameOver, "LevelCompleted");
    EXPECT_LE(still.longest, 3.0);
    EXPECT_GE(r.stars, 2);
    EXPECT_EQ(r.firstError, "");
    const ReadmePromise& readme = readmePromise();
    // Both ASSERTs come before the comparison because at() throws for a level the table lacks.
    // Twenty entries also prove that no row failed to match the pattern.
    ASSERT_GT(readme.spread, 0) << "the README says how close the vehicles finish";
    ASSERT_EQ(readme.vehicle1Left.size(), 20u) << "the README's missions table";
    // The distance counts both ways, so a vehicle that is much faster than vehicle 1 fails as
    // well. With 43 s in the table and a spread of five, 38 to 48 s pass.
    EXPECT_LE(std::abs(r.time - readme.vehicle1Left.at(c.level)), readme.spread)
        << "the README: within " << readme.spread << " s of vehicle 1's "
        << readme.vehicle1Left.at(c.level) << " s";
}

INSTANTIATE_TEST_SUITE_P(Drives, MissionVehicles, ::testing::ValuesIn(vehicleCases()),
                         [](const auto& info) {
                             // GoogleTest needs a unique name for each case, made of letters,
                             // digits and underscores. Level and vehicle together are unique, as
                             // in Level7Vehicle2.
                             return "Level" + std::to_string(info.param.level) + "Vehicle" +
                                    std::to_string(info.param.vehicle);
                         });

// The empty script leaves the vehicle standing, so nothing but the countdown can end the mission.
// Level 2 has no intro to hold the clock, which is why the results come at the countdown's length
// itself.
TEST(MissionOutcomes, WithoutDrivingTheCountdownRunsOutAndTheFailurePays625) {
    Log::setQuiet(true);
    test::TempDir tmp("timeout");
    const test::MissionOutcome r = test::runMission(tmp, 2, 1, "", 300);
    ASSERT_TRUE(r.over);
    EXPECT_NEAR(r.seconds, r.levelTime, 0.05);
    // A time-out is stored under the same word as a wreck, so "Crash" alone does not tell the two
    // apart.
    EXPECT_EQ(r.gameOver, "Crash");
    EXPECT_EQ(r.hitOver, "NotOver");
    EXPECT_EQ(r.earning, 600);
    // A failure stores a fixed 5 as its time although the countdown stands at zero. The usual rule
    // then gives 600 + 5 * 5 = 625.
    EXPECT_EQ(r.time, 5);
    EXPECT_EQ(r.stars, 1);
    EXPECT_EQ(r.totalEarning, 625);
    EXPECT_EQ(r.firstError, "");
}

// The real mission, stepped frame by frame, for the cases that reach into it.
class MissionWorld : public ::testing::Test, protected test::MissionGame {
  protected:
    MissionWorld() : MissionGame("mission") {}
    // The log outlives a single test, so it is cleared here. Otherwise firstError would report a
    // line left by an earlier test in the same process.
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    std::string scene() { return w().get<SceneManager>().activeSceneName(); }
    // The on-screen controls must be up as well as canControl being set, so a vehicle that could
    // be driven while its controls are hidden does not count. The instance is tested before it is
    // used, which makes this usable from the first frame on.
    bool playerHasControl() {
        SceneObject* p = w().findWithTag("Player");
        return p && GamePlayManager::instance &&
               GamePlayManager::instance->rccCanvas->activeInHierarchy() &&
               p->get<VehicleController>().canControl;
    }
    // Returns the earliest line that starts with "error:", or an empty string when there is none.
    // rfind with position 0 matches at the start only, so the word further along a line is
    // ignored.
    static std::string firstError() {
        for (auto& l : Log::lines())
            if (l.rfind("error:", 0) == 0) return l;
        return {};
    }
};

// The script's pause and resume run on unscaled time, while the countdown runs on scaled time.
// That difference lets 15 s pass in the menu while the countdown barely moves.
TEST_F(MissionWorld, PauseHoldsTheCountdownAndACompletionWaitsForResume) {
    enter(2, "at 5 click UIManager.PauseBtnFun\nat 20 click UIManager.Resume\n");
    UIManager* hud = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (hud = UIManager::instance.tryGet()) && hud->isPause; }, 6));
    const float atPause = hud->mytime;
    // The per-level arrays of the HUD start at 0, so level 2 has index 1.
    EXPECT_NEAR(hud->LevelTime[1] - atPause, 5.0, 0.06);
    EXPECT_TRUE(hud->pauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(w().time().timeScale, 0.0001f);
    // Ten seconds into the pause the mission's goal is reached: nothing happens yet.
    ASSERT_TRUE(stepUntil([&] { return w().time().unscaledTime >= 15; }, 100));
    // Raised by hand, because the autopilot was not told to drive. After 60 more frames the flag
    // is still set, which shows that the completion is kept for later and not dropped.
    hud->isGameCompleted = true;
    frames(60);
    EXPECT_EQ(scene(), "Game Play");
    EXPECT_TRUE(hud->isGameCompleted);
    // Resume: the countdown lost (almost) nothing while the menu was open, and the completion
    // is graded at once.
    float atResume = 0;
    // The HUD goes away with its scene, so its time is noted after each step and the last value
    // seen is the one that was graded. tryGet guards the step on which the instance is already
    // gone.
    ASSERT_TRUE(stepUntil(
        [&] {
            if (UIManager* h = UIManager::instance.tryGet()) atResume = h->mytime;
            return scene() == "Game Over";
        },
        100));
    // At a scale of 0.0001 the 15 s of pause cost 0.0015 s of countdown. One ordinary frame of
    // about 0.017 s may come on top, and the sum still fits into 0.02.
    EXPECT_NEAR(atPause - atResume, 0, 0.02);
    EXPECT_NEAR(w().time().unscaledTime, 20.05, 0.05);
    EXPECT_EQ(game->prefs().getString("GameOver"), "LevelCompleted");
    EXPECT_EQ(game->prefs().getInt("Time"), static_cast<int>(atResume));
    EXPECT_EQ(firstError(), "");
}

TEST_F(MissionWorld, AWreckOnAGroundVolumeEndsTheMissionFourSecondsLater) {
    enter(3, "at 0.5 drive on\n");
    ASSERT_TRUE(stepUntil([&] { return playerHasControl(); }, 30));
    SceneObject* river = nullptr;
    for (SceneObject* o : w().findAllWithTag("Ground"))
        if (o->name() == "River") river = o;
    ASSERT_NE(river, nullptr);
    SceneObject& v = *w().findWithTag("Player");
    // Without its speed the vehicle drops straight down from 4 m above the river and cannot fly
    // past the volume.
    v.get<RigidBody>().setVelocity({0, 0, 0});
    v.setPosition(river->position() + glm::vec3(0, 4, 0));
    UIManager& hud = *UIManager::instance;
    // The wreck switches the vehicle off but does not destroy it, so v can still be asked for its
    // state.
    ASSERT_TRUE(stepUntil([&] { return !v.activeSelf(); }, now() + 5));
    const double wreckedAt = now();
    // At once: the controls are gone, the wreck stands in, the caption shows.
    EXPECT_FALSE(GamePlayManager::instance->rccCanvas->activeSelf());
    for (const Ref<SceneObject>& c : hud.controls) EXPECT_FALSE(c->activeSelf()) << c->name();
    EXPECT_NE(w().find("Wreck of Vehicle 1"), nullptr);
    EXPECT_TRUE(hud.comFailTextImage[1]->activeSelf());
    ASSERT_TRUE(stepUntil([&] { return scene() == "Game Over"; }, now() + 10));
    EXPECT_NEAR(now() - wreckedAt, 4, 0.05);
    EXPECT_EQ(game->prefs().getString("GameOver"), "Crash");
    EXPECT_EQ(game->prefs().getString("HitOver"), "NotOver");
    EXPECT_EQ(firstError(), "");
}

TEST_F(MissionWorld, APedestrianHitCostsOneAndHalfASecondOfSlowMotion) {
    enter(2, "at 0.5 drive on\n");
    ASSERT_TRUE(stepUntil([&] { return playerHasControl(); }, 30));
    SceneObject& v = *w().findWithTag("Player");
    ASSERT_TRUE(stepUntil([&] { return v.get<VehicleController>().speed() > 30; }, now() + 20));
    SceneObject* walker = w().findWithTag("ItsGirl");
    ASSERT_NE(walker, nullptr);
    // Puts the walker in the vehicle's path. At more than 30 km/h, about 8.3 m/s, the 14 m take
    // less than 1.7 s, well inside the 5 s allowed below.
    walker->setPosition(v.position() + v.forward() * 14.0f);
    UIManager& hud = *UIManager::instance;
    ASSERT_TRUE(stepUntil([&] { return hud.carhit < 15000; }, now() + 5));
    const double hitAt = now();
    EXPECT_EQ(hud.carhit, 14999);
    EXPECT_EQ(hud.hitCounterText->text, "14999");
    EXPECT_FALSE(walker->activeSelf());
    EXPECT_NE(w().find("Girl Knocked Over"), nullptr);
    EXPECT_FLOAT_EQ(w().time().timeScale, 0.5f);
    // A condition that is never true makes stepUntil run to its time limit, so its result is
    // ignored. The two waits close in on the half second: still slow at 0.45 s, normal again at
    // 0.55 s.
    stepUntil([&] { return false; }, hitAt + 0.45);
    EXPECT_FLOAT_EQ(w().time().timeScale, 0.5f);
    stepUntil([&] { return false; }, hitAt + 0.55);
    EXPECT_FLOAT_EQ(w().time().timeScale, 1.0f);
    EXPECT_EQ(firstError(), "");
}

// What ends over the open pause menu returns to the pause, not to play: the home prompt's NO,
// and a hit's slow motion whose end comes while the menu is open. Either way the countdown
// stays where the pause left it.
TEST_F(MissionWorld, WhatEndsOverThePauseMenuLeavesTheMissionPaused) {
    enum class Over { HomePromptNo, SlowMotionEnds };
    for (Over over : {Over::HomePromptNo, Over::SlowMotionEnds}) {
        SCOPED_TRACE(over == Over::HomePromptNo ? "home prompt, NO" : "slow motion ends");
        enter(2, "at 3 click UIManager.PauseBtnFun\n");
        UIManager* hud = nullptr;
        ASSERT_TRUE(
            stepUntil([&] { return (hud = UIManager::instance.tryGet()) && hud->isPause; }, 4));
        // The pause asked for the timer interstitial: the player closes it first.
        if (w().get<MainAdNetwork>().screen().closeShownAd()) frames(3);
        ASSERT_FALSE(w().held());
        // A failed ASSERT in a lambda leaves only the lambda and not the test. The ASSERT on the
        // confirm window after the first tap is what stops the test if that tap had no effect.
        auto tap = [&](const char* name) {
            SceneObject* o = w().find(name);
            ASSERT_NE(o, nullptr) << name;
            w().get<Input>().tap(o->get<Button>().center());
            frames(3);
        };
        if (over == Over::HomePromptNo) {
            tap("Home");
            ASSERT_NE(w().find("Home Confirm"), nullptr);
            tap("No");
            EXPECT_EQ(w().find("Home Confirm"), nullptr);
        } else {
            auto& hits = w().findWithTag("Player")->get<vehiclehitcheck>();
            hits.timeScaleget(); // a hit just before the menu opened...
            // Set between the two calls so that PanelCareFull finds the time scale the way the
            // open menu leaves it. Without this line the case would not show that the end of the
            // slow motion respects the pause.
            w().setTimeScale(UIManager::kPausedTimeScale);
            hits.PanelCareFull(); // ...whose slow motion ends under it
        }
        EXPECT_TRUE(hud->pauseMenu->activeSelf());
        EXPECT_FLOAT_EQ(w().time().timeScale, UIManager::kPausedTimeScale);
        const float left = hud->mytime;
        frames(600); // ten seconds in the menu
        // Ten seconds at the paused scale take 0.001 s off the countdown. At normal speed the loss
        // would be 10 s, so a pause that was lifted by mistake shows up clearly.
        EXPECT_NEAR(hud->mytime, left, 0.01);
        EXPECT_EQ(scene(), "Game Play");
        w().callOp(*hud, "Resume");
        EXPECT_FLOAT_EQ(w().time().timeScale, 1.0f);
        EXPECT_EQ(firstError(), "");
    }
}

struct GradeCase {
    float left;
    int stars, time;
};

TEST_F(MissionWorld, TheStarBordersGradeTheTimeLeft) {
    // Each border is tried from both sides and belongs to the better grade: 50.0 earns three stars
    // and 49.99 two, 20.0 two and 19.99 one. The stored time is cut off and not rounded, so 49.99
    // is kept as 49.
    const GradeCase cases[] = {{50.0f, 3, 50}, {49.99f, 2, 49}, {20.0f, 2, 20}, {19.99f, 1, 19}};
    enter(2);
    frames(2);
    UIManager& hud = *UIManager::instance;
    const int index = 1;
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.left);
        hud.mytime = c.left;
        hud.isGameCompleted = true;
        // Called directly because a stepped frame would first take its own length off the
        // countdown: 50.0 would become about 49.98 and lose a star. With no frame between the
        // cases, the scene does not change under the loop either.
        hud.GameOverController();
        EXPECT_FALSE(hud.isGameCompleted);
        EXPECT_EQ(game->prefs().getInt("Stars"), c.stars);
        EXPECT_EQ(game->prefs().getInt("Time"), c.time);
        // The leading 0 is a filler that lets the star count, 1 to 3, be used as the index.
        const int pay[] = {0, hud.oneStarEarning[index], hud.twoStarEarning[index],
                           hud.threeStarEarning[index]};
        EXPECT_EQ(game->prefs().getInt("Earning"), pay[c.stars]);
        EXPECT_EQ(game->prefs().getString("GameOver"), "LevelCompleted");
    }
}

struct SameFrameCase {
    const char* what;
    bool completed;
    int carhit;
    const char* gameOver;
    const char* hitOver; // "" where the outcome leaves the stored value
    int stars, time;
};

TEST_F(MissionWorld, OutcomesRaisedInTheSameFrameFollowThePrecedence) {
    const SameFrameCase cases[] = {
        {"completion and time-out", true, 15000, "LevelCompleted", "", 1, 0},
        {"time-out and hits used up", false, 0, "Crash", "NotOver", 1, 5},
    };
    for (const SameFrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        enter(2);
        frames(2);
        // A marker that neither outcome writes. If it is still there afterwards, the completion
        // left "HitOver" alone.
        game->prefs().setString("HitOver", "earlier");
        UIManager& hud = *UIManager::instance;
        // Less than one frame of about 0.017 s, so the countdown runs out in the very next frame,
        // together with the other outcome that is set up here. A completion wins over the time-out
        // and is graded with 0 s left.
        hud.mytime = 0.01f;
        hud.carhit = c.carhit;
        hud.isGameCompleted = c.completed;
        frames(1);
        EXPECT_EQ(game->prefs().getString("GameOver"), c.gameOver);
        EXPECT_EQ(game->prefs().getString("HitOver"), *c.hitOver ? c.hitOver : "earlier");
        EXPECT_EQ(game->prefs().getInt("Stars"), c.stars);
        EXPECT_EQ(game->prefs().getInt("Time"), c.time);
        // The outcome is stored in the first frame, and the scene has changed after the second.
        frames(1);
        EXPECT_EQ(scene(), "Game Over");
    }
}

// 59.9996 must carry into the minutes and not show as 00:60. The hours are dropped, so 3600 reads
// 00:00, and small negative values read as zero without a sign.
TEST(SetTimeSpan, MinutesAndSecondsOfTheRoundedDuration) {
    const std::pair<float, const char*> cases[] = {
        {75.4f, "01:15"}, {59.9996f, "01:00"}, {-0.5f, "00:00"},   {-0.9f, "00:00"},
        {0.0f, "00:00"},  {125.0f, "02:05"},   {3599.4f, "59:59"}, {3600.0f, "00:00"},
    };
    for (auto [t, text] : cases) EXPECT_EQ(UIManager::SetTimeSpan(t), text) << t;
}

TEST_F(MissionWorld, TwoCoinsInOneStepEachGiveTheirEffect) {
    enter(2);
    frames(30);
    SceneObject& v = *w().findWithTag("Player");
    std::vector<SceneObject*> coins = w().findAllWithTag("Coin");
    ASSERT_GE(coins.size(), 2u);
    // Both coins go to the same spot on the vehicle, so that they are entered in the same step and
    // the handling of the first cannot hide the second.
    for (int k = 0; k < 2; ++k) coins[k]->setPosition(v.position() + glm::vec3(0, 1.2f, 0));
    // The pick-up destroys the coins, after which the raw pointers in the vector must not be used.
    // A Ref can still be asked whether its object is alive.
    const Ref<SceneObject> a(coins[0]), b(coins[1]);
    frames(3);
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(b.alive());
    int effects = 0;
    for (auto& o : w().objects())
        if (o->name() == "Coin Pick-up Effect" && !o->isTemplate()) ++effects;
    EXPECT_EQ(effects, 2);
    EXPECT_EQ(firstError(), "");
}

struct PropsCase {
    int stored;
    int shown, next;
    bool error;
};

// The stored count picks one of three children and is written back one higher: 2 shows child 2 and
// stores 3, and 3 starts again at child 0. Larger values go to child 0 too and are not taken
// modulo three, as 5 shows. A negative value does the same but is logged as an error.
TEST_F(MissionWorld, ParkedVariantsFollowTheSharedPropsCountAndWrap) {
    const PropsCase cases[] = {{0, 0, 1, false}, {2, 2, 3, false}, {3, 0, 1, false},
                               {5, 0, 1, false}, {-4, 0, 1, true}, {2147483647, 0, 1, false}};
    for (const PropsCase& c : cases) {
        SCOPED_TRACE(c.stored);
        Log::clear();
        enter(5);
        // Written after entering but before the first frames, so that the scene's scripts find
        // this value when they run.
        game->prefs().setInt("Props", c.stored);
        frames(2);
        SceneObject& parked = *w().find("Parked Vehicles");
        for (int k = 0; k < 3; ++k) EXPECT_EQ(parked.child(k).activeSelf(), k == c.shown) << k;
        EXPECT_EQ(game->prefs().getInt("Props"), c.next);
        EXPECT_EQ(Log::contains("error: randomprops") || Log::contains("randomprops: \"Props\""),
                  c.error);
    }
}

struct PitchCase {
    float pitch, maxAngle;
    float maxTorque, torque;
};

// A pitch that reaches MaxAngle in either direction cuts engineTorque from 1000 to 450, and the
// limit itself counts: 20 with a limit of 20 gives 450. maxEngineTorque is 4000 for the level and
// the 10 degree case and 5000 for the others.
TEST_F(MissionWorld, PitchSetsBothTorquesOnTheController) {
    const PitchCase cases[] = {
        // Nose up by 5 (355): the full torque; read as 355 it used to halve the pull of every
        // vehicle pulling away, whose squat lifts the nose a fraction of a degree.
        {-5, 20, 5000, 1000}, {-25, 20, 5000, 450}, {0, 20, 4000, 1000}, {10, 20, 4000, 1000},
        {20, 20, 5000, 450},  {-30, 20, 5000, 450}, {45, 20, 5000, 450},
    };
    enter(2);
    frames(2);
    SceneObject& v = *w().findWithTag("Player");
    auto& angle = v.get<vehicleanglecheck>();
    auto& grip = v.get<HandleTyreGrip>();
    auto& c = v.get<VehicleController>();
    for (const PitchCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.pitch) + " / " + std::to_string(k.maxAngle));
        angle.MaxAngle = grip.MaxAngle = k.maxAngle;
        v.setEulerAngles({k.pitch, 30, 0});
        // The two handlers are called directly, without a world frame, so that physics cannot tilt
        // the vehicle away from the pitch just set. Each component has a MaxAngle of its own,
        // which is why both are set above.
        angle.onFrame();
        grip.onFrame();
        EXPECT_FLOAT_EQ(c.maxEngineTorque, k.maxTorque);
        EXPECT_FLOAT_EQ(c.engineTorque, k.torque);
    }
}

TEST_F(MissionWorld, FromTheFirefightersEntryToTheCompletionTakesSevenSeconds) {
    enter(2, "at 0.5 drive on\n");
    ASSERT_TRUE(stepUntil(
        [&] {
            firefightertrigger* f = firefightertrigger::instance.tryGet();
            return f && f->anim.alive();
        },
        300));
    // The moment the firefighter's animator is first seen alive is the zero point for the checks
    // below. Each of them looks 0.05 s, about three frames, after the change it expects: fire 0
    // gives way to fire 1 at 3 s, fire 1 is out at 5 s and the water stops at 6 s.
    const double entered = now();
    levelscript& script = *levelscript::instance;
    EXPECT_TRUE(script.water->activeSelf());
    EXPECT_TRUE(script.fire[0]->activeSelf());
    stepUntil([&] { return false; }, entered + 3.05);
    EXPECT_FALSE(script.fire[0]->activeSelf());
    EXPECT_TRUE(script.fire[1]->activeSelf());
    stepUntil([&] { return false; }, entered + 5.05);
    EXPECT_FALSE(script.fire[1]->activeSelf());
    EXPECT_TRUE(firefightertrigger::instance->anim->currentStateName() == "Done");
    stepUntil([&] { return false; }, entered + 6.05);
    EXPECT_FALSE(script.water->activeSelf());
    bool completed = false;
    ASSERT_TRUE(stepUntil(
        [&] {
            if (UIManager* h = UIManager::instance.tryGet()) completed |= h->isGameCompleted;
            return scene() == "Game Over";
        },
        entered + 8));
    EXPECT_NEAR(now() - entered, 7, 0.05);
    EXPECT_EQ(game->prefs().getString("GameOver"), "LevelCompleted");
    EXPECT_EQ(firstError(), "");
}

struct SkipCase {
    const char* script;
    double at;
    bool held, hudShown, description;
};

TEST_F(MissionWorld, SkippingTheIntroBeforeItsFirstTenthOrAtTwoSeconds) {
    // Rows with the same script are samples of the same course of events at different times, each
    // from a fresh mission. They come in pairs around a change: 14.9 and 15.1 around the end of
    // the hold, 4.9 and 5.1 around the description.
    const SkipCase cases[] = {
        // Before 0.1 s: the late hold still comes and lasts to the 15 s mark.
        {"at 0.02 click cutscene.SkipButton\n", 1.0, true, false, false},
        {"at 0.02 click cutscene.SkipButton\n", 14.9, true, false, true},
        {"at 0.02 click cutscene.SkipButton\n", 15.1, false, true, true},
        // At 2 s: released at once; the description still comes at 5 s.
        {"at 2 click cutscene.SkipButton\n", 1.9, true, false, false},
        {"at 2 click cutscene.SkipButton\n", 2.2, false, true, false},
        {"at 2 click cutscene.SkipButton\n", 4.9, false, true, false},
        {"at 2 click cutscene.SkipButton\n", 5.1, false, true, true},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " at " + std::to_string(c.at));
        Log::clear();
        enter(1, c.script);
        stepUntil([&] { return false; }, c.at);
        UIManager& hud = *UIManager::instance;
        // The intro holds the mission through the same flag as the pause menu, so isPause is true
        // here without any menu being open.
        EXPECT_EQ(hud.isPause, c.held);
        cutscene* intro = w().findComponent<cutscene>();
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->gameThings[0]->activeSelf(), c.hudShown);
        EXPECT_EQ(intro->gameThings[1]->activeSelf(), c.hudShown);
        EXPECT_EQ(intro->Discription->activeSelf(), c.description);
        EXPECT_EQ(firstError(), "");
    }
}

TEST_F(MissionWorld, ALevelWithoutItsFiresLogsOnceAndEndsByTimeOut) {
    enter(2, "at 0.5 drive on\n");
    frames(2);
    // Emptied after two frames, when the level script exists but the vehicle is still far from the
    // fire. The vehicle then arrives, FireOff finds no fires and logs its error, no completion
    // follows, and the countdown ends the mission.
    levelscript::instance->fire.clear();
    ASSERT_TRUE(stepUntil([&] { return scene() == "Game Over"; }, 400));
    int errors = 0;
    for (auto& l : Log::lines()) errors += l.rfind("error:", 0) == 0;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(Log::contains("error: levelscript.FireOff")) << firstError();
    EXPECT_EQ(game->prefs().getString("GameOver"), "Crash");
    EXPECT_EQ(game->prefs().getString("HitOver"), "NotOver");
}

} // namespace
} // namespace fl

namespace fl {
namespace {

struct StoneCase {
    int templates;
    std::vector<int> allowed; // indices that may fall
    bool error;
};

// The last template is left out of the draw when there are two or more, so three templates let 0
// and 1 fall. A single template does fall although it is also the last, and an empty list is an
// error.
TEST(StoneFall, TheLastOfTwoOrMoreTemplatesNeverFallsAndAZoneFallsOnce) {
    Log::setQuiet(true);
    const StoneCase cases[] = {{2, {0}, false}, {1, {0}, false}, {3, {0, 1}, false}, {0, {}, true}};
    for (const StoneCase& c : cases) {
        SCOPED_TRACE(c.templates);
        Log::clear();
        World w;
        SceneObject& zone = w.createObject("Zone");
        SceneObject& drop = w.createObject("Drop", &zone);
        drop.setLocalPosition({3, 10, 0});
        auto& fall = zone.add<stonefalltrigger>();
        std::vector<SceneObject*> stones;
        for (int k = 0; k < c.templates; ++k) {
            stones.push_back(&w.createTemplate("Stone " + std::to_string(k)));
            fall.stonePrefab.emplace_back(stones.back());
        }
        fall.stoneInstPos = drop;
        SceneObject& player = w.createObject("Vehicle");
        player.setTag("Player");
        SceneObject& other = w.createObject("Someone");
        w.frame(1 / 60.f);
        fall.onZoneEntered(other); // not the player: nothing
        EXPECT_TRUE(zone.activeSelf());
        std::vector<int> fell(static_cast<size_t>(c.templates), 0);
        // Forty entries give each permitted template ample chance to turn up at least once, and a
        // forbidden one forty chances to show itself.
        for (int round = 0; round < 40; ++round) {
            // An entry switches the zone off, so it has to be switched on again for each round.
            zone.setActive(true);
            // New objects are added at the end of the world's list, so those from this index on
            // came from this entry. They are matched to their template by name, which is why each
            // template gets a different one.
            const size_t before = w.objects().size();
            fall.onZoneEntered(player);
            EXPECT_FALSE(zone.activeSelf()); // once per entry, then it is gone
            for (size_t k = before; k < w.objects().size(); ++k) {
                SceneObject& s = *w.objects()[k];
                EXPECT_EQ(s.position(), glm::vec3(3, 10, 0));
                for (int t = 0; t < c.templates; ++t)
                    if (s.name() == stones[static_cast<size_t>(t)]->name()) ++fell[t];
            }
        }
        for (int t = 0; t < c.templates; ++t) {
            const bool allowed =
                std::find(c.allowed.begin(), c.allowed.end(), t) != c.allowed.end();
            if (allowed) {
                EXPECT_GT(fell[static_cast<size_t>(t)], 0) << t;
            } else {
                EXPECT_EQ(fell[static_cast<size_t>(t)], 0) << t;
            }
        }
        EXPECT_EQ(Log::contains("error:"), c.error);
    }
}

TEST(MissionBadInput, ALevelEntryWithoutItsRouteIsOneErrorAndTheMissionStillEnds) {
    Log::setQuiet(true);
    test::TempDir tmp("badlevel");
    namespace fs = std::filesystem;
    const fs::path assets = tmp.path() / "assets";
    // The test damages a level file, so it works on its own copy of the assets and leaves the
    // shared folder as it is for the other tests.
    fs::copy(FL_TEST_ASSETS, assets, fs::copy_options::recursive);
    {
        std::ifstream in(assets / "levels" / "levels.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto at = text.find("\"route\": \"S250");
        ASSERT_NE(at, std::string::npos);
        // Seven characters are the key with its two quotes. Misspelling it keeps the file valid
        // JSON, so it still parses and just one entry lacks its route. The write has to be
        // finished before the Game below reads the folder.
        text.replace(at, 7, "\"ruote\"");
        std::ofstream(assets / "levels" / "levels.json") << text;
    }
    GameOptions o;
    o.dataDir = tmp.path() / "data";
    o.assetsDir = assets;
    o.firstScene = "Game Play";
    o.script = PlayScript::parse("at 0.5 drive on\n");
    Log::clear();
    Game g(std::move(o));
    g.prefs().setInt("CurrentLevel", 1);
    g.prefs().setInt("Vehicle", 1);
    SceneManager& scenes = g.world().get<SceneManager>();
    while (g.world().time().time < 300 && scenes.activeSceneName() != "Game Over")
        g.frame(1 / 60.f);
    EXPECT_EQ(scenes.activeSceneName(), "Game Over");
    int errors = 0;
    std::string first;
    // The counter goes up only for error lines, because && skips its right side for the others.
    // The line kept is therefore the first error, while the count covers them all.
    for (auto& l : Log::lines())
        if (l.rfind("error:", 0) == 0 && errors++ == 0) first = l;
    EXPECT_EQ(errors, 1);
    EXPECT_NE(first.find("levels.json: levels[2]"), std::string::npos) << first;
    EXPECT_EQ(g.prefs().getString("GameOver"), "Crash");
}

TEST(MissionBadInput, ALevelFarOutOfRangeWritesNoOutcome) {
    Log::setQuiet(true);
    // The negative value is one above the smallest int, so subtracting 1 to form an index still
    // does not overflow.
    for (int level : {1000000, -2147483647}) {
        SCOPED_TRACE(level);
        test::TempDir tmp("farlevel");
        const test::MissionOutcome r = test::runMission(tmp, level, 1, "at 0.5 drive on\n", 3);
        EXPECT_FALSE(r.over);
        EXPECT_EQ(r.gameOver, "");
        EXPECT_NE(r.firstError.find("\"CurrentLevel\" is"), std::string::npos) << r.firstError;
    }
}

} // namespace
} // namespace fl

namespace fl {
namespace {

struct HudOpCase {
    const char* op;
    int rateUs;         // the stored "RateUs"
    bool reachable;     // the network
    const char* r;      // "R" afterwards ("-" untouched)
    const char* opened; // the address opened ("" none)
    bool rateUsPanel, lights;
};

TEST_F(MissionWorld, HudOperationsDoWhatTheirControlsPromise) {
    const HudOpCase cases[] = {
        {"LightsOffBtnFun", 0, true, "-", "", false, false},
        {"LightsOnBtnFun", 0, true, "-", "", false, true},
        {"RateUs", 0, true, "-", "", true, true},
        {"RateUs", 1, true, "-", "market://details?id=", false, true},
        {"MoreGames", 0, true, "-", "https://firelane.example/games", false, true},
        {"WatchVideo", 0, true, "Single", "", false, true},
        {"WatchVideo", 0, false, "-", "", false, true},
        {"WatchVideo1000", 0, true, "Single1000", "", false, true},
        {"WatchVideo1000", 0, false, "-", "", false, true},
    };
    for (const HudOpCase& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " RateUs " + std::to_string(c.rateUs) +
                     (c.reachable ? " online" : " offline"));
        enter(2);
        frames(2);
        // Both keys are set after entering, in the preferences of the game that is now running.
        // The "-" in "R" shows afterwards whether the operation wrote to it.
        game->prefs().setInt("RateUs", c.rateUs);
        game->prefs().setString("R", "-");
        Device& device = w().get<Device>();
        device.setReachability(c.reachable ? Reachability::Local : Reachability::None);
        UIManager& hud = *UIManager::instance;
        ASSERT_TRUE(hud.truckLights.alive());
        w().callOp(hud, c.op);
        EXPECT_EQ(game->prefs().getString("R"), c.r);
        if (*c.opened) {
            ASSERT_EQ(device.openedAddresses().size(), 1u);
            // Only the start of the address is compared, so what follows the given part may change
            // freely.
            EXPECT_EQ(device.openedAddresses()[0].rfind(c.opened, 0), 0u);
        } else {
            EXPECT_TRUE(device.openedAddresses().empty());
        }
        EXPECT_EQ(hud.rateUsBG->activeSelf(), c.rateUsPanel);
        EXPECT_EQ(hud.truckLights->activeSelf(), c.lights);
        // The lights are lit from the start while this button is hidden, so it shows only after
        // LightsOnBtnFun itself has run. Lit lights alone are not enough.
        EXPECT_EQ(hud.LightsOnBtn->activeSelf(), c.lights && std::string(c.op) == "LightsOnBtnFun");
        EXPECT_EQ(firstError(), "");
    }
}

TEST_F(MissionWorld, HomeAndRestartLeaveThroughTheLoader) {
    const std::pair<const char*, const char*> cases[] = {{"Home", "Vehicle Selection"},
                                                         {"Restart", "Game Play"}};
    for (auto [op, target] : cases) {
        SCOPED_TRACE(op);
        enter(2, std::string("at 3 click UIManager.PauseBtnFun\n"));
        stepUntil([&] { return false; }, 3.5);
        UIManager& hud = *UIManager::instance;
        SceneObject& vehicle = hud.player.get();
        ASSERT_TRUE(hud.isPause);
        w().callOp(hud, op);
        // Either way out has to lift the pause's time scale at once; this is checked before a
        // single frame is stepped.
        EXPECT_FLOAT_EQ(w().time().timeScale, 1.0f);
        if (std::string(op) == "Restart") {
            EXPECT_EQ(game->prefs().getString("R"), "No");
            EXPECT_FALSE(vehicle.activeSelf());
            EXPECT_TRUE(hud.loadingfadeIn->activeSelf());
        } else {
            EXPECT_TRUE(hud.homeloadingfadeIn->activeSelf());
        }
        // The loader's bar, then the target (the mission a second time for a restart).
        const std::string line = std::string("scene \"") + target + "\" loaded";
        auto loads = [&] {
            int n = 0;
            for (const std::string& l : Log::lines()) n += l == line;
            return n;
        };
        // For a restart the log already holds a line for "Game Play" from entering the mission.
        // The test therefore waits for the count to rise and not just for the line to exist.
        const int before = loads();
        EXPECT_TRUE(stepUntil([&] { return loads() > before; }, 12));
        EXPECT_EQ(scene(), target);
        EXPECT_EQ(firstError(), "");
    }
}

} // namespace
} // namespace fl

namespace fl {
namespace {

TEST_F(MissionWorld, ACutsceneDriveEndsOnTopThenOrbits) {
    enter(2);
    frames(2);
    GamePlayManager& gm = *GamePlayManager::instance;
    gm.rccCamera->setActive(true);
    auto& orbit = gm.rccCamera->add<MenuCamRotate>();
    // Added switched off, so that finding it on later proves that the finish point enabled it.
    orbit.setEnabled(false);
    SceneObject& effect = w().createObject("Arrival Effect");
    effect.setActive(false);
    SceneObject& mark = w().createObject("Cutscene Finish");
    auto& finish = mark.add<CutSceneFinishPoint>();
    finish.partical = effect;
    finish.RccCamera = &gm.rccCamera->get<VehicleCamera>();
    SceneObject& v = *w().findWithTag("Player");
    auto& drive = v.get<VehicleController>();
    // The child collider's tag differs from the vehicle's only in its first letter. The tag test
    // is case-sensitive, so this entry must leave the controls as they are.
    finish.onZoneEntered(*v.findChild("Checkpoint Collider")); // "player" is not "Player"
    EXPECT_TRUE(drive.canControl);
    finish.onZoneEntered(v);
    EXPECT_EQ(gm.rccCamera->get<VehicleCamera>().viewMode(), VehicleCamera::ViewMode::TopDown);
    EXPECT_FALSE(drive.canControl);
    EXPECT_FALSE(drive.engineRunning);
    EXPECT_TRUE(effect.activeSelf());
    const double at = now();
    // The change from the vehicle camera to the orbit is due 2 s after the entry, so the state is
    // read just before, at 1.9 s, and just after, at 2.1 s.
    stepUntil([&] { return false; }, at + 1.9);
    EXPECT_TRUE(gm.rccCamera->get<VehicleCamera>().enabled());
    stepUntil([&] { return false; }, at + 2.1);
    EXPECT_FALSE(gm.rccCamera->get<VehicleCamera>().enabled());
    EXPECT_TRUE(orbit.enabled());
    EXPECT_EQ(firstError(), "");
}

TEST_F(MissionWorld, APropLeftOnTheGroundStaysBehindOnce) {
    enter(2);
    frames(2);
    SceneObject& v = *w().findWithTag("Player");
    SceneObject& ladder = *v.findChild("Props")->findChild("Roof Ladder");
    auto& prop = ladder.get<propsscript>();
    SceneObject& road = *w().findWithTag("Road");
    SceneObject& ground = w().createObject("Ground Patch");
    ground.setTag("Ground");
    Device& device = w().get<Device>();
    // Vibrations are compared with this starting count, so any that came before do not matter.
    const int before = device.vibrationCount();
    prop.onContact(road); // not "Ground"
    EXPECT_FALSE(prop.GroundTrigg);
    prop.onContact(ground);
    EXPECT_TRUE(prop.GroundTrigg);
    EXPECT_EQ(ladder.parent(), nullptr);
    EXPECT_FALSE(prop.enabled());
    EXPECT_EQ(device.vibrationCount(), before + 1);
    // Called by hand although the script has disabled itself, so a repeated contact has to be
    // stopped inside the handler too.
    prop.onContact(ground); // once only
    EXPECT_EQ(device.vibrationCount(), before + 1);
}

TEST_F(MissionWorld, VehicleSoundsAreGatheredAndAirTimeBringsTripleGravity) {
    enter(2);
    // Half a second for the wheels to settle, so that the four on the ground below are a steady
    // state.
    frames(30);
    SceneObject& v = *w().findWithTag("Player");
    EXPECT_EQ(v.get<vehiclesoundmanager>().audioS.size(), 2u); // the engine and the siren
    auto& grip = v.get<HandleTyreGrip>();
    auto& body = v.get<RigidBody>();
    EXPECT_EQ(grip.tiresOnGround, 4);
    EXPECT_FLOAT_EQ(grip.airTime, 0);
    // Lifted far above the road: the wheels lose the ground, and once airborne for more than
    // 0.3 s the vehicle falls at three times gravity.
    v.setPosition(v.position() + glm::vec3(0, 80, 0));
    body.setVelocity({0, 0, 0});
    body.setAngularVelocity({0, 0, 0});
    // Waits until the air time is past the 0.3 s after which the stronger pull applies, so that
    // the measurement below does not mix both rates of fall.
    stepUntil([&] { return grip.airTime > 0.4f; }, now() + 2);
    EXPECT_EQ(grip.tiresOnGround, 0);
    EXPECT_GT(grip.unstableTime, 0.3f);
    const float v0 = body.velocity().y;
    const double t0 = now();
    frames(30);
    // The average over half a second, expected near -29.4 m/s². The vehicle has fallen less than
    // 10 m of the 80 by then, so the road cannot slow it during the measurement.
    const float a = (body.velocity().y - v0) / static_cast<float>(now() - t0);
    EXPECT_NEAR(a, -3 * 9.81f, 1.5f);
}

} // namespace
} // namespace fl

namespace fl {
namespace {

TEST(TriggerWithoutVehicle, AGroundVolumeIsOneErrorNotACrash) {
    Log::setQuiet(true);
    Log::clear();
    World w;
    SceneObject& loose = w.createObject("Loose Trigger");
    loose.add<trigger>();
    SceneObject& ground = w.createObject("Water");
    ground.setTag("Ground");
    w.frame(1 / 60.f);
    // The entry is dispatched by hand, so no shapes have to overlap. The trigger looks for a
    // vehicle above it, finds none, and must report that and return without using one.
    w.dispatchZoneEntered(loose, ground);
    EXPECT_TRUE(Log::contains("error: trigger.onZoneEntered"));
    EXPECT_TRUE(Log::contains("is not under a vehicle"));
}

} // namespace
} // namespace fl
