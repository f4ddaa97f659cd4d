// The level selection: unlocked levels, the newest level's mark, the scroll position, the level
// buttons' stars, and the way into a mission.
#include "MenuGame.h"
#include "game/screens/levelSelectionScript.h"
#include "game/screens/levelstars.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollBar.h"

namespace fl::test {
namespace {

// Starts the real game on the level selection with a prepared store, then reads the screen's
// script, its buttons and the store to see what the screen made of it. The fixture's helpers take
// level numbers from 1 and look them up in the script's lists, which count from 0. Each test has
// to start the game before using them, since they reach into the running world. Taps mostly go
// through click(), which can refuse a control the player could not press, while a few tests call
// the script's methods directly. Leaving the screen is timed with runUntilScene, whose -1 on
// timeout fails the lower bounds.
class LevelSelection : public MenuGame {
  protected:
    levelSelectionScript& screen() { return one<levelSelectionScript>(); }
    // Zero means "leave the key out of the store", so openWith(5) lets the screen choose
    // CurrentLevel itself. The values are written before the first frame, and so before the screen
    // reads them.
    void openWith(int unlocked, int current = 0) {
        start("Level Selection", [&](PrefStore& p) {
            if (unlocked) p.setInt("UnLockLevel", unlocked);
            if (current) p.setInt("CurrentLevel", current);
        });
    }
    SceneObject& level(int n) { return screen().levels[n - 1].get(); }
    bool playable(int n) { return level(n).get<Button>().interactable; }
    bool locked(int n) { return screen().locks[n - 1]->activeSelf(); }
    bool highlighted(int n) { return screen().hover_Levels[n - 1]->activeSelf(); }
    float listX() { return screen().scrolGroup->position().x; }
};

TEST_F(LevelSelection, FreshStoreUnlocksOnlyTheFirstLevelMarkedNewAndShaking) {
    start("Level Selection");
    EXPECT_EQ(prefs().getInt("UnLockLevel"), 1);
    EXPECT_EQ(prefs().getInt("CurrentLevel"), 1);
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(playable(n), n == 1) << n;
        EXPECT_EQ(locked(n), n != 1) << n;
        EXPECT_EQ(highlighted(n), n == 1) << n;
    }
    EXPECT_EQ(screen().completedText[0]->text, "NEW");
    EXPECT_EQ(screen().completedText[1]->text, "LEVEL 2");
    // Only the newest level shakes, and the tween is looked up by the level's own object, so level
    // 2 serves as the counterexample.
    EXPECT_TRUE(world().get<Tweens>().isTweening(level(1)));
    EXPECT_FALSE(world().get<Tweens>().isTweening(level(2)));
    // A non-empty result is the refusal text, and click() then runs no frames, so the screen stays
    // as it was.
    EXPECT_EQ(click("levelSelectionScript", "LevelButtonClicked", 2),
              "control Level 2 is not interactable");
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(LevelSelection, PlayedLevelsStayPlayableAndTheNewestIsMarked) {
    // The stored CurrentLevel of 3 is deliberately not the newest level, so that the last check
    // can tell whether the screen replaced it with 7.
    openWith(7, 3);
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(playable(n), n <= 7) << n;
        EXPECT_EQ(locked(n), n > 7) << n;
        EXPECT_EQ(highlighted(n), n == 7) << n;
    }
    EXPECT_EQ(screen().completedText[6]->text, "NEW");
    EXPECT_EQ(screen().completedText[5]->text, "LEVEL 6");
    // The play button starts the newest level, whatever was played last.
    EXPECT_EQ(prefs().getInt("CurrentLevel"), 7);
}

TEST_F(LevelSelection, ScrollBarShowsThePageOfTheNewestLevel) {
    struct Case {
        // Four levels share a page, so the page is (unlocked - 1) / 4 and the bar moves 0.25 per
        // page. Level 9 gives page 2 and 0.5; the last page, levels 17 to 20, stops at 0.95
        // instead of 1.
        int unlocked;
        float value;
    } cases[] = {{1, 0.0f},  {4, 0.0f},   {5, 0.25f},  {8, 0.25f},  {9, 0.5f},
                 {12, 0.5f}, {13, 0.75f}, {16, 0.75f}, {17, 0.95f}, {20, 0.95f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked);
        // A folder of its own gives each case a new store, so the CurrentLevel saved by the case
        // before is not carried over.
        dataName = "data" + std::to_string(c.unlocked);
        openWith(c.unlocked);
        EXPECT_FLOAT_EQ(screen().scroller->value, c.value);
        // The list follows the bar: four pages of 1600 units behind the first one.
        EXPECT_NEAR(listX(), -c.value * 4 * 1600, 0.5);
        // start() builds the new Game before the assignment drops the old one, so without this
        // reset two games would be alive at once.
        game.reset();
    }
}

TEST_F(LevelSelection, ArrowsStepAPageAndStayWithinTheList) {
    start("Level Selection");
    // Already on the first page, so a step left must change neither the list nor the bar.
    screen().LeftFun();
    EXPECT_FLOAT_EQ(listX(), 0);
    EXPECT_FLOAT_EQ(screen().scroller->value, 0);
    ASSERT_EQ(click("levelSelectionScript", "RightFun"), "");
    EXPECT_FLOAT_EQ(listX(), -1600);
    EXPECT_FLOAT_EQ(screen().scroller->value, 0.25f);
    // Only three more pages lie to the right of -1600, so six steps must stop at -6400, where the
    // bar reads a full 1.0.
    for (int i = 0; i < 6; ++i) screen().RightFun();
    EXPECT_FLOAT_EQ(listX(), -6400);
    EXPECT_FLOAT_EQ(screen().scroller->value, 1.0f);
    screen().LeftFun();
    EXPECT_FLOAT_EQ(listX(), -4800);
    // Dragging the bar moves the list too.
    screen().scroller->setValue(0.5f);
    EXPECT_FLOAT_EQ(listX(), -3200);
}

TEST_F(LevelSelection, StarValuesShowThatManyStarsPlusOneOneByOne) {
    start("Level Selection", [](PrefStore& p) {
        p.setInt("UnLockLevel", 3);
        // The star keys count from 0, so LevelStar0 belongs to "Level 1". A stored 2 shows three
        // stars, 0 shows one and -1 shows none.
        p.setInt("LevelStar0", 2);
        p.setInt("LevelStar1", 0);
        p.setInt("LevelStar2", -1);
    });
    auto starsShown = [&](int n) {
        int shown = 0;
        for (auto& s : obj("Level " + std::to_string(n)).get<levelstars>().starFX)
            shown += s->activeSelf() ? 1 : 0;
        return shown;
    };
    const float delay = obj("Level 1").get<levelstars>().delay;
    // With a delay of zero the stars would have no separate moments, and the timed checks below
    // would mean nothing.
    ASSERT_GT(delay, 0);
    EXPECT_EQ(starsShown(1), 0);
    // The extra 0.05 s puts each check just after a star is due and not on the very frame.
    run(delay + 0.05);
    EXPECT_EQ(starsShown(1), 1);
    EXPECT_EQ(starsShown(2), 1);
    run(delay);
    EXPECT_EQ(starsShown(1), 2);
    // By now five delays have passed, more than three stars need, so the counts are final. Level 4
    // has no value from this test and shows one star, as a stored 0 does.
    run(3 * delay);
    struct Case {
        int level, stars;
    } cases[] = {{1, 3}, {2, 1}, {3, 0}, {4, 1}};
    for (const Case& c : cases) EXPECT_EQ(starsShown(c.level), c.stars) << c.level;
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(LevelSelection, LevelButtonStoresTheLevelStopsTheShakeAndStartsTheMission) {
    openWith(5);
    ASSERT_TRUE(world().get<Tweens>().isTweening(level(5)));
    ASSERT_EQ(click("levelSelectionScript", "LevelButtonClicked", 5), "");
    EXPECT_FALSE(world().get<Tweens>().isTweening(level(5)));
    EXPECT_EQ(prefs().getInt("CurrentLevel"), 5);
    EXPECT_TRUE(obj("Loading Overlay").activeSelf());
    // The loading overlay holds the scene back for about three seconds; a switch straight to the
    // mission would return a smaller number.
    EXPECT_GT(runUntilScene("Game Play"), 2.9);
    EXPECT_EQ(prefs().getInt("CurrentLevel"), 5);
}

TEST_F(LevelSelection, ReplayedLevelIsPlayedAndTheNextVisitPointsAtTheNewestAgain) {
    openWith(5);
    // Level 5 opens the second page; level 2 is a page back, out of view until scrolled to.
    EXPECT_EQ(click("levelSelectionScript", "LevelButtonClicked", 2),
              "control Level 2 is off screen");
    ASSERT_EQ(click("levelSelectionScript", "LeftFun"), "");
    run(1);
    ASSERT_EQ(click("levelSelectionScript", "LevelButtonClicked", 2), "");
    // The mark moves to the tapped level at once, before the mission has loaded.
    EXPECT_TRUE(highlighted(2));
    EXPECT_FALSE(highlighted(5));
    ASSERT_GT(runUntilScene("Game Play"), 0);
    EXPECT_EQ(prefs().getInt("CurrentLevel"), 2);
    // The data folder keeps its name, so the next start reads the store this game leaves behind.
    // UnLockLevel is still 5, and that is what CurrentLevel returns to.
    game.reset();
    start("Level Selection");
    EXPECT_EQ(prefs().getInt("CurrentLevel"), 5);
}

TEST_F(LevelSelection, BackGoesToTheGarageAndTheVideoNeedsTheNetwork) {
    start("Level Selection");
    device().setReachability(Reachability::None);
    // Without a network the request must leave no trace: a raised FreeCash flag would let a later
    // reward report pay for a video that was never asked for.
    screen().WatchVideo();
    EXPECT_FALSE(prefs().hasKey("R"));
    EXPECT_FALSE(prefs().hasKey("FreeCash"));
    device().setReachability(Reachability::Carrier);
    screen().WatchVideo();
    EXPECT_EQ(prefs().getString("R"), "Single");
    EXPECT_EQ(prefs().getInt("FreeCash"), 1);
    ASSERT_EQ(click("levelSelectionScript", "BackButtonClicked"), "");
    EXPECT_GT(runUntilScene("Vehicle Selection"), 2.9);
}

TEST_F(LevelSelection, CoinLabelsShowTheTotal) {
    start("Level Selection", [](PrefStore& p) { p.setInt("TotalEarning", 1234); });
    EXPECT_EQ(screen().cashText->text, "1234");
    EXPECT_EQ(screen().StoreText->text, "1234");
}

TEST_F(LevelSelection, EscapeClosesTheSettingsFirstThenGoesBackToTheGarage) {
    start("Level Selection");
    auto escape = [&] {
        world().get<Input>().tapKey(Key::Escape);
        // The key is handled while frames run, so the panel or the loader can only be checked
        // after this short run.
        run(0.1);
    };
    ASSERT_EQ(click("PanelSwitch", "Show"), "");
    SceneObject& panel = obj("Settings Panel");
    ASSERT_TRUE(panel.activeInHierarchy());
    escape();
    EXPECT_FALSE(panel.activeInHierarchy()) << "the settings close";
    EXPECT_EQ(sceneName(), "Level Selection");
    escape();
    // escape() has already used 0.1 s of the loader's wait, so the time measured here is shorter
    // than the wait itself.
    EXPECT_GT(runUntilScene("Vehicle Selection"), 2.5) << "back to the garage through the loader";
}

} // namespace
} // namespace fl::test
