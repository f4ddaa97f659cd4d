// The results screen: pay, unlock, the free-vehicle progress, the reward videos and the exits.
#include "game/mission/GameOver.h"
#include "game/mission/UIManager.h"
#include "game/mission/resultstars.h"
#include "game/screens/OnRewardedComplete.h"
#include "game/screens/levelstars.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "tests/game/screens/MenuGame.h"

#include <optional>

namespace fl::test {
namespace {

// A finished mission as the mission HUD leaves the store.
struct Outcome {
    // A null pointer here or in hitOver leaves the key out of the store, which is a different case
    // from storing an empty string.
    const char* gameOver = "LevelCompleted";
    const char* hitOver = nullptr;
    int level = 3;
    // Equal to level, this makes a completion the first one. A higher value makes it a replay,
    // which unlocks nothing and leaves the free-vehicle progress alone.
    int unlocked = 3;
    // The pay these tests expect is earning plus 5 for each second left: 400 + 37 * 5 = 585 with
    // the defaults.
    int earning = 400;
    int time = 37;
    int stars = 2;
    // First completions counted towards the free vehicle, before this mission. The fifth fills the
    // bar, so 4 is the value that leads to a grant.
    int repeat = 0;
    std::vector<int> owned = {}; // vehicle numbers besides the first
};

// Starts the results scene from a prepared store and measures time from the screen's start. A test
// with several cases gives each its own dataName, calls finish(), checks, and resets the game
// before the next round.
class Results : public MenuGame {
  protected:
    // The values are stored in the callback, before the scene runs, because pay and unlock are
    // settled as the screen starts. Keys outside this list, such as "FailReason" or "LevelStar4",
    // keep what the data folder already holds.
    void finish(const Outcome& o, int coins = 1000) {
        start("Game Over", [&](PrefStore& p) {
            if (o.gameOver) p.setString("GameOver", o.gameOver);
            if (o.hitOver) p.setString("HitOver", o.hitOver);
            p.setInt("CurrentLevel", o.level);
            p.setInt("UnLockLevel", o.unlocked);
            p.setInt("Earning", o.earning);
            p.setInt("Time", o.time);
            p.setInt("Stars", o.stars);
            p.setInt("repeatcom", o.repeat);
            p.setInt("TotalEarning", coins);
            p.setInt("Vehicle1", 1);
            p.setInt("Vehicle", 1); // what the garage chose before the mission
            for (int v : o.owned) p.setInt("Vehicle" + std::to_string(v), 1);
        });
        // start() ran the frame in which onStart ran, and one more.
        startedAt = world().time().time - kDt;
    }
    // Fetched at each use because finish() starts a new game; a reference kept across game.reset()
    // would point into the old one.
    GameOver& results() { return GameOver::instance.get(); }
    double since() { return world().time().time - startedAt; }
    // Takes a moment since the screen's start, not a duration, so a time already past runs no
    // frame. It stops at the first frame at or after t; the 1e-9 keeps rounding in the summed
    // frame times from adding one frame more.
    void runTo(double t) {
        while (since() + 1e-9 < t) game->frame(kDt);
    }
    // Looks at the whole hierarchy, so an object that is active under a hidden parent counts as
    // not shown.
    static bool shown(const Ref<SceneObject>& o) { return o->activeInHierarchy(); }
    float fill() { return results().renderFiller->fillAmount; }
    float bar() { return results().rewardSlider->value; }
    float doubleBar() { return results().doubleRewardSlider->value; }
    // Vehicle numbers start at 1 and the sprite list at 0: vehicle 2 is entry 1.
    std::string vehicleSprite(int number) { return results().ambulancesSprites[number - 1]; }

    // Game time of the frame in which onStart ran, set by finish(). That frame lies one step
    // before finish() returns, so since() begins at kDt and not at zero.
    double startedAt = 0;
};

TEST_F(Results, FirstCompletionPaysAtOnceUnlocksAndCountsTheBarsUp) {
    finish({}, 1000);
    EXPECT_EQ(prefs().getInt("UnLockLevel"), 4);
    // 400 earned plus 37 seconds at 5 each. This is checked before the bars move: the money is in
    // the store at once, and the counting is for show.
    EXPECT_EQ(prefs().getInt("TotalEarning"), 1000 + 585);
    EXPECT_FLOAT_EQ(results().net, 585);
    EXPECT_TRUE(shown(results().levelComplete));
    EXPECT_FALSE(shown(results().crash));
    EXPECT_TRUE(shown(results().nextButton));
    EXPECT_FLOAT_EQ(results().rewardSlider->maxValue, 585);
    // The offer's bar ends at twice the pay, 2 * 585.
    EXPECT_FLOAT_EQ(results().doubleRewardSlider->maxValue, 1170);

    // The first bar counts from second 1 to second 2 and the second bar from 2 to 3. The samples
    // lie just beside those moments, with enough room for a frame.
    runTo(0.95);
    EXPECT_EQ(bar(), 0);
    runTo(1.5);
    EXPECT_GT(bar(), 0);
    EXPECT_LT(bar(), 585);
    // The label shows the bar's value with its fraction cut off, not rounded.
    EXPECT_EQ(results().netEarningText->text, std::to_string(static_cast<int>(bar())));
    // The second bar waits until the first is done.
    EXPECT_EQ(doubleBar(), 0);
    runTo(2.02);
    EXPECT_FLOAT_EQ(bar(), 585);
    EXPECT_EQ(results().netEarningText->text, "585");
    EXPECT_LT(doubleBar(), 1170);
    runTo(2.5);
    EXPECT_GT(doubleBar(), 0);
    runTo(3.02);
    EXPECT_FLOAT_EQ(doubleBar(), 1170);
    EXPECT_EQ(results().doubleRewardText->text, "1170");
    // Counting up never pays again.
    EXPECT_EQ(prefs().getInt("TotalEarning"), 1585);
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(Results, OutcomesDecidePanelsNextAndUnlock) {
    struct Case {
        const char* what;
        Outcome outcome;
        // These are not opposites. A crash with "Over" stored, a missing outcome and
        // "levelcompleted" in small letters all show neither panel.
        bool completion, failure, next;
        // Moves for a first completion below level 20 and in no case of this table: a replay, the
        // last level and failures keep the old value.
        int unlockedAfter;
        // Failures and unknown outcomes are paid by the same sum: 600 + 5 * 5 = 625 and 100 + 2 *
        // 5 = 110.
        int pay;
    } cases[] = {
        {"replay", {.level = 2, .unlocked = 5}, true, false, true, 5, 585},
        {"level 20",
         {.level = 20, .unlocked = 20, .earning = 900, .time = 60},
         true,
         false,
         false,
         20,
         1200},
        {"time out",
         {.gameOver = "Crash", .hitOver = "NotOver", .earning = 600, .time = 5},
         false,
         true,
         false,
         3,
         625},
        {"damage",
         {.gameOver = "Crash", .hitOver = "Over", .earning = 600, .time = 5},
         false,
         false,
         false,
         3,
         625},
        {"no outcome",
         {.gameOver = nullptr, .earning = 100, .time = 2},
         false,
         false,
         false,
         3,
         110},
        {"other outcome",
         {.gameOver = "levelcompleted", .earning = 100, .time = 2},
         false,
         false,
         false,
         3,
         110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per case, so that coins and unlocks saved by one case don't reach the next.
        dataName = c.what;
        finish(c.outcome, 50);
        EXPECT_EQ(shown(results().levelComplete), c.completion);
        EXPECT_EQ(shown(results().crash), c.failure);
        // Level 20 is completed yet offers no next button, since no level follows it.
        EXPECT_EQ(shown(results().nextButton), c.next);
        EXPECT_EQ(prefs().getInt("UnLockLevel"), c.unlockedAfter);
        EXPECT_EQ(prefs().getInt("TotalEarning"), 50 + c.pay);
        EXPECT_EQ(prefs().getInt("repeatcom"), 0); // only first completions move it
        game.reset();
    }
}

TEST_F(Results, FreeVehicleProgressAfterAFirstCompletion) {
    struct Case {
        // The count before this completion. The bar shows (repeat + 1) / 5, at most 1: 0 gives 0.2
        // and 3 gives 0.8, while both 4 and 9 fill it and start again at 0.
        int repeat;
        std::vector<int> owned;
        float fill;
        int repeatAfter;
        // The lowest number from 2 to 9 not owned yet: with 2 and 3 owned a full bar grants 4.
        // With 2 to 9 all owned the count still returns to 0, but nothing is granted.
        int granted;  // vehicle number, 0: none
        // The same choice is pictured before the bar is full, so with 2 owned the picture is
        // already vehicle 3.
        int pictured; // vehicle on the progress picture, 0: left as it was
    } cases[] = {
        {0, {}, 0.2f, 1, 0, 2}, {1, {2}, 0.4f, 2, 0, 3},
        {3, {}, 0.8f, 4, 0, 2}, {4, {2, 3}, 1.0f, 0, 4, 4},
        {9, {}, 1.0f, 0, 2, 2}, {4, {2, 3, 4, 5, 6, 7, 8, 9}, 1.0f, 0, 0, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        dataName = "case" + std::to_string(i++);
        finish({.repeat = c.repeat, .owned = c.owned});
        const std::string before = "vehicle_2"; // the scene's picture
        EXPECT_EQ(prefs().getInt("repeatcom"), c.repeatAfter);
        EXPECT_TRUE(Log::contains("Repeat Index"));
        // The bar's fill is read just after the first second, before the panel's turn at second 2.
        runTo(1.05);
        EXPECT_FLOAT_EQ(fill(), c.fill);
        const std::string pictured = c.pictured ? vehicleSprite(c.pictured) : before;
        EXPECT_EQ(results().renderBg->sprite, pictured);
        EXPECT_EQ(results().unlockPanalRender->sprite, pictured);
        // Goes through all the vehicles that can be granted, so a second grant or a lost vehicle
        // would show as well.
        for (int v = 2; v <= 9; ++v) {
            bool owned = std::find(c.owned.begin(), c.owned.end(), v) != c.owned.end();
            EXPECT_EQ(prefs().getInt("Vehicle" + std::to_string(v)), owned || v == c.granted) << v;
        }
        // "activecheck" counts from 0, so granted vehicle 4 is stored as 3. Without a grant the
        // key must be absent, because 0 would already name a vehicle.
        if (c.granted)
            EXPECT_EQ(prefs().getInt("activecheck"), c.granted - 1);
        else
            EXPECT_FALSE(prefs().hasKey("activecheck"));
        // The panel opens at second 2. Looking on both sides of it catches a panel that comes too
        // early as well as one that doesn't come.
        runTo(1.95);
        EXPECT_FALSE(shown(results().unlockPanal));
        runTo(2.05);
        EXPECT_EQ(shown(results().unlockPanal), c.granted != 0);
        game.reset();
    }
}

TEST_F(Results, ReplayShowsTheCurrentProgressAndChangesNothing) {
    // Level 2 with 5 unlocked is a replay. The bar still shows (2 + 1) / 5 = 0.6, as after a first
    // completion, but the count, the picture and the log stay as they were.
    finish({.level = 2, .unlocked = 5, .repeat = 2});
    runTo(1.05);
    EXPECT_FLOAT_EQ(fill(), 0.6f);
    EXPECT_EQ(prefs().getInt("repeatcom"), 2);
    EXPECT_EQ(results().renderBg->sprite, "vehicle_2");
    EXPECT_FALSE(Log::contains("Repeat Index"));
}

TEST_F(Results, OwningTheLastVehicleHidesTheProgressWhateverElse) {
    struct Case {
        // The first case would fill the bar and grant vehicle 2 if vehicle 10 were not owned; the
        // second is a replay. Both must leave the count alone.
        int level, unlocked, repeat;
    } cases[] = {{3, 3, 4}, {2, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        dataName = "level" + std::to_string(c.level);
        finish({.level = c.level, .unlocked = c.unlocked, .repeat = c.repeat, .owned = {10}});
        EXPECT_FALSE(shown(results().renderBg->object()));
        EXPECT_EQ(prefs().getInt("repeatcom"), c.repeat);
        // Past second 2, when the panel would have opened.
        runTo(2.1);
        EXPECT_FALSE(shown(results().unlockPanal));
        for (int v = 2; v <= 9; ++v) EXPECT_EQ(prefs().getInt("Vehicle" + std::to_string(v)), 0);
        game.reset();
    }
}

TEST_F(Results, DoublingVideoPaysTheMissionASecondTimeAndShowsTheButtons) {
    // With no coins to begin with, the total is the mission's pay alone, and doubling is easy to
    // read: 585, then 1170.
    finish({}, 0);
    ASSERT_EQ(click("GameOver", "DoubleRewardFunction"), "");
    // The control leaves two marks in the store: "R" says what the video is to pay for, and
    // "FreeCash" at 1 says that a video was asked for.
    EXPECT_EQ(prefs().getString("R"), "ComDoubleReward");
    EXPECT_EQ(prefs().getInt("FreeCash"), 1);
    // The test reports the finished video itself instead of waiting for one to play.
    OnRewardedComplete::instance->GiveReward();
    EXPECT_EQ(prefs().getInt("TotalEarning"), 2 * 585);
    EXPECT_FALSE(shown(results().doubleRewardBtn));
    EXPECT_TRUE(shown(results().gameOverBtns));
    // The first bar now aims at both payments together and counts again, so the next check runs
    // from the moment of the reward, not from the screen's start.
    EXPECT_FLOAT_EQ(results().rewardSlider->maxValue, 1170);
    const double paidAt = since();
    runTo(paidAt + 2.1);
    EXPECT_FLOAT_EQ(bar(), 1170);
    // A second report of the same video pays nothing.
    OnRewardedComplete::instance->GiveReward();
    EXPECT_EQ(prefs().getInt("TotalEarning"), 2 * 585);
}

TEST_F(Results, NoThanksSwapsTheOfferForTheButtons) {
    finish({});
    ASSERT_EQ(click("GameOver", "OnClickNoThanks"), "");
    EXPECT_FALSE(shown(results().doubleRewardBtn));
    EXPECT_TRUE(shown(results().gameOverBtns));
}

// The screen says what happened: the outcome, the level with the time left or why the mission
// failed (the outcome keys and "FailReason" tell), and the level a first completion opened.
TEST_F(Results, TheScreenSaysWhatHappenedAndWhy) {
    struct Case {
        const char* what;
        Outcome outcome;
        const char* failReason; // nullptr: none stored
        // The time left is written as minutes and seconds, 75 as 01:15. For a crash the stored
        // reason picks the words; with "NotOver" and no reason it reads "Time up". An empty last
        // text means that no level was opened.
        const char *title, *detail, *unlocked;
    } cases[] = {
        {"first completion",
         {.time = 75},
         nullptr,
         "MISSION COMPLETE",
         "Level 3 · 01:15 left",
         "Level 4 unlocked"},
        {"replay",
         {.level = 2, .unlocked = 5, .time = 43},
         nullptr,
         "MISSION COMPLETE",
         "Level 2 · 00:43 left",
         ""},
        {"time up",
         {.gameOver = "Crash", .hitOver = "NotOver", .time = 5},
         "TimeUp",
         "MISSION FAILED",
         "Level 3 · Time up",
         ""},
        {"wrecked",
         {.gameOver = "Crash", .hitOver = "NotOver", .time = 5},
         "Wrecked",
         "MISSION FAILED",
         "Level 3 · Vehicle wrecked",
         ""},
        {"damage",
         {.gameOver = "Crash", .hitOver = "Over", .time = 5},
         "DamageUsedUp",
         "MISSION FAILED",
         "Level 3 · Damage used up",
         ""},
        {"older save, no reason stored",
         {.gameOver = "Crash", .hitOver = "NotOver"},
         nullptr,
         "MISSION FAILED",
         "Level 3 · Time up",
         ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dataName = "tell" + std::to_string(i++);
        start("Vehicle Selection"); // a data folder that has seen the garage
        // finish() doesn't write this key, so it has to be in the folder beforehand. The game is
        // then reset and finish() opens the same dataName, where the reason is still stored.
        if (c.failReason) prefs().setString(UIManager::kKeyFailReason, c.failReason);
        game.reset();
        finish(c.outcome);
        EXPECT_EQ(results().titleText->text, c.title);
        EXPECT_EQ(results().detailText->text, c.detail);
        EXPECT_EQ(results().unlockedText->text, c.unlocked);
        // The text alone could be right on a hidden label.
        EXPECT_TRUE(results().titleText->object().activeInHierarchy());
        EXPECT_FALSE(errorLogged()) << firstError();
        game.reset();
    }
}

// The skip video closes the failure panel; the title and the reason stay, and the level the
// skip opened is named.
TEST_F(Results, ASkippedMissionKeepsItsTitleAndNamesTheLevelItOpened) {
    // Level 6 is the highest one open, so the skip has a level to open: 7. On an older level there
    // would be none to name.
    finish({.gameOver = "Crash", .hitOver = "NotOver", .level = 6, .unlocked = 6, .time = 5});
    ASSERT_EQ(click("GameOver", "SkipMissionFunction"), "");
    OnRewardedComplete::instance->GiveReward();
    run(1);
    EXPECT_FALSE(shown(results().crash));
    EXPECT_TRUE(results().titleText->object().activeInHierarchy());
    EXPECT_EQ(results().titleText->text, "MISSION FAILED");
    EXPECT_EQ(results().detailText->text, "Level 6 · Time up");
    EXPECT_EQ(results().unlockedText->text, "Level 7 unlocked");
    EXPECT_FALSE(errorLogged()) << firstError();
}

// A finished level keeps the best it was ever finished with for its button (star value
// stars - 1 under "LevelStar" and its index); a failure or a worse run never lowers it.
TEST_F(Results, ALevelKeepsItsBestStarsForItsButton) {
    struct Case {
        const char* what;
        std::optional<int> before; // the stored star value; nullopt: absent
        const char* gameOver;
        int stars;
        // The larger of the stored value and stars - 1. "Worse" finishes with 1 star, worth 0, and
        // keeps 2; "absent key" stores that same 0, as nothing better is there.
        int after;
    } cases[] = {
        {"first finish", -1, "LevelCompleted", 2, 1},
        {"better", 0, "LevelCompleted", 3, 2},
        {"worse", 2, "LevelCompleted", 1, 2},
        {"the same", 1, "LevelCompleted", 2, 1},
        {"absent key", std::nullopt, "LevelCompleted", 1, 0},
        {"failure", 0, "Crash", 1, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dataName = "stars" + std::to_string(i++);
        if (c.before) { // else a folder that never saw the garage, whose main menu writes -1s
            start("Vehicle Selection");
            // Level 5 has index 4. The value is written in a game of its own, which ends before
            // finish() opens the folder again.
            prefs().setInt("LevelStar4", *c.before);
            game.reset();
        }
        // With 9 levels open this is a replay, so the best stars are kept up to date on replays
        // too and not just on a first completion.
        finish({.gameOver = c.gameOver, .level = 5, .unlocked = 9, .stars = c.stars});
        // The fallback -7 is a value no case expects, so a missing key can't pass for a stored
        // one.
        EXPECT_EQ(prefs().getInt("LevelStar4", -7), c.after);
        // Here the fallback is -1 on purpose: the neighbour may be stored as -1 or, in the "absent
        // key" case, not be stored at all.
        EXPECT_EQ(prefs().getInt("LevelStar3", -1), -1) << "only the level played";
        game.reset();
    }
}

// Three stars on level 1, and its button on the level selection shows three stars after.
TEST_F(Results, AThreeStarLevelShowsThreeStarsOnItsButton) {
    // All three starts in this test share one data folder. The first prepares the star keys,
    // finish() stores the result, and the level selection reads it.
    start("Vehicle Selection");
    game.reset();
    finish({.level = 1, .unlocked = 1, .time = 75, .stars = 3});
    game.reset();
    start("Level Selection");
    run(2); // the reveal: a star every 0.3 s
    levelstars* level1 = nullptr;
    for (levelstars* s : world().findComponents<levelstars>(true))
        if (s->lev == 0) level1 = s;
    // Fatal, because the pointer is used right below.
    ASSERT_NE(level1, nullptr);
    int lit = 0;
    for (const Ref<SceneObject>& star : level1->starFX) lit += star->activeInHierarchy();
    EXPECT_EQ(lit, 3);
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(Results, PaidSkipOffersNextAndUnlocksBelowTheLastLevel) {
    struct Case {
        // Level 7 is the newest, so skipping it opens 8. Level 4 lies below the 9 already open, so
        // nothing changes. Level 20 has no successor, and its next button leads to the garage.
        int level, unlocked, unlockedAfter;
        const char* nextScene;
    } cases[] = {{7, 7, 8, "Game Play"}, {4, 9, 9, "Game Play"}, {20, 20, 20, "Vehicle Selection"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        dataName = "level" + std::to_string(c.level);
        finish({.gameOver = "Crash",
                .hitOver = "NotOver",
                .level = c.level,
                .unlocked = c.unlocked,
                .earning = 600,
                .time = 5});
        // The state before the video: failure panel up and no next button. Without these two, the
        // checks after the reward could pass without the reward having done a thing.
        ASSERT_TRUE(shown(results().crash));
        ASSERT_FALSE(shown(results().nextButton));
        // The skip control stores the kind and asks for the video.
        ASSERT_EQ(click("GameOver", "SkipMissionFunction"), "");
        EXPECT_EQ(prefs().getString("R"), "SkipMission");
        EXPECT_EQ(prefs().getInt("FreeCash"), 1);
        OnRewardedComplete::instance->GiveReward();
        EXPECT_FALSE(shown(results().crash));
        EXPECT_TRUE(shown(results().nextButton));
        // Being visible is not enough, the button must also take the press that follows.
        EXPECT_TRUE(results().nextButton->get<Button>().interactable);
        EXPECT_EQ(prefs().getInt("UnLockLevel"), c.unlockedAfter);
        ASSERT_EQ(click("GameOver", "NextBtnFun"), "");
        // Returns the seconds until the scene changed. The loader holds for about three, so a
        // shorter time would mean that it was passed over.
        EXPECT_GT(runUntilScene(c.nextScene), 2.9);
        game.reset();
    }
}

TEST_F(Results, NextRestartAndHomeLeaveThroughTheLoader) {
    struct Case {
        const char* op;
        int level;
        const char* scene;
        // The next button raises the current level before the loader starts, 19 to 20, but stops
        // at 20 and goes to the garage instead. Restart and home leave it alone.
        int levelAfter;
        const char* overlay;
    } cases[] = {
        {"NextBtnFun", 5, "Game Play", 6, "Mission Loading Overlay"},
        {"NextBtnFun", 19, "Game Play", 20, "Mission Loading Overlay"},
        {"NextBtnFun", 20, "Vehicle Selection", 20, "Garage Loading Overlay"},
        {"RestartBtnFun", 5, "Game Play", 5, "Mission Loading Overlay"},
        {"HomeBtnFun", 5, "Vehicle Selection", 5, "Garage Loading Overlay"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.level));
        dataName = "case" + std::to_string(i++);
        // With all 20 levels open, the rounds below level 20 are replays.
        finish({.level = c.level, .unlocked = 20});
        results().nextButton->setActive(true); // even on level 20, for the table's sake
        // A value that differs from "No", so it shows that restart overwrites the kind and the
        // other two exits leave it alone.
        prefs().setString("R", "Single");
        // Called directly and not clicked, since this test doesn't go through OnClickNoThanks,
        // which puts these buttons in place of the offer.
        world().callOp(results(), c.op);
        EXPECT_EQ(prefs().getInt("CurrentLevel"), c.levelAfter);
        EXPECT_TRUE(obj(c.overlay).activeSelf());
        EXPECT_TRUE(obj("Loading Window").activeSelf());
        EXPECT_EQ(prefs().getString("R"), std::string(c.op) == "RestartBtnFun" ? "No" : "Single");
        const double took = runUntilScene(c.scene);
        // The lower bound shows that the loader really ran, the upper one that nothing held it up.
        EXPECT_GE(took, 2.9);
        EXPECT_LT(took, 3.3);
        game.reset();
    }
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(Results, GrantedVehiclePanelLeadsToTheGarageWithItsCutscene) {
    struct Case {
        const char* op;
        const char* kind; // what "R" holds when the claim's video pays
        bool reachable;
        // Coins from the video alone, on top of the mission's pay. The 500 need both a kind that
        // pays, "Single", and a video that was asked for; without the network or after "no thanks"
        // the same report pays nothing.
        int coinsAfterReward;
        double arrivesWithin;
    } cases[] = {
        {"OnClickClaimNow", "Single", true, 500, 3.3},
        {"OnClickClaimNow", "No", true, 0, 3.3},
        {"OnClickClaimNow", "Single", false, 0, 3.3},
        // Home a second later asks for the timer interstitial, which fills here: the loader
        // waits under it for its five seconds.
        {"OnClickNoThanksAmbulance", "Single", true, 0, 9.3},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        dataName = "case" + std::to_string(i++);
        // A count of 4 makes this first completion the fifth. It fills the bar and grants vehicle
        // 2, which opens the panel at second 2.
        finish({.repeat = 4}, 0);
        runTo(2.1);
        ASSERT_TRUE(shown(results().unlockPanal));
        // The mission is already paid here, so the later check measures just what the video adds.
        const int paid = prefs().getInt("TotalEarning");
        device().setReachability(c.reachable ? Reachability::Local : Reachability::None);
        // Set before the press because the claim control keeps the kind it finds, so the table can
        // choose it.
        prefs().setString("R", c.kind);
        ASSERT_EQ(click("GameOver", c.op), "");
        // Both ways out of the panel ask for the cutscene, with or without the network.
        EXPECT_EQ(prefs().getInt("ShowStartCutScene"), 1);
        // A video is asked for just when the claim is pressed with the network there; the
        // comparison gives 1 or 0.
        EXPECT_EQ(prefs().getInt("FreeCash"),
                  std::string(c.op) == "OnClickClaimNow" && c.reachable);
        OnRewardedComplete::instance->GiveReward();
        EXPECT_EQ(prefs().getInt("TotalEarning"), paid + c.coinsAfterReward);
        // Measured from after the press. The bound for "no thanks" is wider, 9.3 and not 3.3, to
        // leave room for the interstitial.
        const double took = runUntilScene("Vehicle Selection");
        EXPECT_GT(took, 2.9);
        EXPECT_LT(took, c.arrivesWithin);
        // The garage shows the granted vehicle and celebrates it.
        EXPECT_EQ(prefs().getInt("activecheck"), 1);
        run(0.7);
        EXPECT_TRUE(obj("Buy Cutscene").activeSelf());
        // The garage clears the mark once it shows the cutscene, so the celebration doesn't come
        // back on the next visit.
        EXPECT_EQ(prefs().getInt("ShowStartCutScene"), 0);
        game.reset();
    }
}

TEST_F(Results, VideoControlsNeedTheNetwork) {
    finish({.gameOver = "Crash", .hitOver = "NotOver", .earning = 600, .time = 5});
    // Switched off after the screen has started, so the controls must look at the network when
    // they are pressed.
    device().setReachability(Reachability::None);
    prefs().setString("R", "Single");
    for (const char* op : {"DoubleRewardFunction", "SkipMissionFunction", "WatchVideo",
                           "WatchVideo1000", "DoubleEarning", "RequestVideo"}) {
        world().callOp(results(), op);
        EXPECT_EQ(prefs().getString("R"), "Single") << op;
        // finish() doesn't store this key, so even a 0 written by a control would be noticed.
        EXPECT_FALSE(prefs().hasKey("FreeCash")) << op;
    }
}

TEST_F(Results, VideoControlsStoreTheirKindAndAskForTheVideo) {
    struct Case {
        const char* op;
        const char* kind;
    } cases[] = {{"WatchVideo", "Single"},
                 {"WatchVideo1000", "Single1000"},
                 {"SkipMissionFunction", "SkipMission"}};
    finish({.gameOver = "Crash", .hitOver = "NotOver", .earning = 600, .time = 5});
    for (const Case& c : cases) {
        // All kinds run in one game. Without setting both keys back, a 1 left by the control
        // before would let the next one pass without asking for a video.
        prefs().setInt("FreeCash", 0);
        prefs().setString("R", "No");
        ASSERT_EQ(click("GameOver", c.op), "") << c.op;
        EXPECT_EQ(prefs().getString("R"), c.kind) << c.op;
        EXPECT_EQ(prefs().getInt("FreeCash"), 1) << c.op;
    }
    // Stored alone, the kinds a control offers no video for.
    world().callOp(results(), "DoubleEarning");
    EXPECT_EQ(prefs().getString("R"), "CompDouble");
}

TEST_F(Results, StarsAppearOneByOne) {
    struct Case {
        int stars;
    } cases[] = {{1}, {2}, {3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        dataName = "stars" + std::to_string(c.stars);
        finish({.stars = c.stars});
        auto& reveal = one<resultstars>();
        // Taken from the scene, so the test follows the reveal when its pace changes.
        const float d = reveal.delay;
        // With no delay all the sample times below would fall together and prove nothing about the
        // order.
        ASSERT_GT(d, 0);
        auto count = [&] {
            int n = 0;
            for (auto& s : reveal.starFX) n += s->activeSelf() ? 1 : 0;
            return n;
        };
        // Star k appears at k * delay, and the count is taken 0.05 s before and after. With 2
        // stars it goes 0, 1, 1, 2, 2, 2: the third step passes without a star.
        for (int k = 1; k <= 3; ++k) {
            runTo(k * d - 0.05);
            EXPECT_EQ(count(), std::min(k - 1, c.stars)) << k;
            runTo(k * d + 0.05);
            EXPECT_EQ(count(), std::min(k, c.stars)) << k;
        }
        // Well after the third step, by when the reveal must have reported its end even if fewer
        // stars were lit.
        runTo(5 * d);
        EXPECT_TRUE(reveal.isEnd);
        game.reset();
    }
}

TEST_F(Results, LinksOpenTheirAddresses) {
    finish({});
    // Without "RateUs" at 1 this control opens nothing. The other three links need no such mark.
    results().RateUsAwi();
    EXPECT_TRUE(device().openedAddresses().empty());
    prefs().setInt("RateUs", 1);
    results().RateUsAwi();
    results().RateUsMy();
    results().MoreGames();
    results().PrivacyLink();
    // The addresses as the game ships them: the app id and the game over scene's links.
    const std::string store = "market://details?id=com.firelane.rescue";
    // In the order of the calls: the store twice, once from each rating control, then the games
    // page and the privacy page. The list also shows that the first, refused press left no entry.
    std::vector<std::string> expected = {store, store, "https://firelane.example/games",
                                         "https://firelane.example/privacy"};
    EXPECT_EQ(device().openedAddresses(), expected);
}

} // namespace
} // namespace fl::test
