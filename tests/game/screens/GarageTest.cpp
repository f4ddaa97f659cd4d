// The garage: paging, buying, the buy cutscene, Play, and the videos.
#include "MenuGame.h"
#include "game/screens/RobotSelection.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace fl::test {
namespace {

// The tests run the real garage scene and judge it from three sides: the fields of RobotSelection,
// which named scene objects are active, and the values in the preference store. A test starts the
// scene first, through start or openOn, then pages, buys or plays, either with click, which goes
// through the control, or by calling the method directly. Positions in the garage count from 0
// while the ownership keys count from 1, so index 4 is "Vehicle5".
class Garage : public MenuGame {
  protected:
    // Fetched anew at every call, so it still finds the right garage after game.reset() and
    // another start.
    RobotSelection& garage() { return RobotSelection::instance.get(); }
    // Looks at the whole hierarchy: an object whose parent is switched off counts as not shown,
    // even if its own flag is on.
    bool shown(const char* name) { return obj(name).activeInHierarchy(); }
    int coins() { return prefs().getInt("TotalEarning"); }
    // The values are stored as the game starts, so the garage comes up already on that index.
    // Ownership is not touched: a vehicle past the first opens locked unless the test grants it.
    void openOn(int index, int coinsHeld) {
        start("Vehicle Selection", [&](PrefStore& p) {
            p.setInt("activecheck", index);
            p.setInt("TotalEarning", coinsHeld);
        });
    }
};

TEST_F(Garage, FreshStoreShowsTheFirstVehicleOwnedWithTheLeftArrowDisabled) {
    start("Vehicle Selection");
    EXPECT_EQ(garage().activeObjectIdx, 0);
    EXPECT_FALSE(garage().isLocked_Player);
    EXPECT_TRUE(garage().playerList[0]->activeSelf());
    for (int i = 1; i < 10; ++i) EXPECT_FALSE(garage().playerList[i]->activeSelf()) << i;
    EXPECT_TRUE(garage().playerDetails[0]->activeSelf());
    EXPECT_FALSE(garage().leftButton_P->interactable);
    EXPECT_TRUE(garage().rightButton_P->interactable);
    EXPECT_TRUE(shown("Owned Caption"));
    EXPECT_TRUE(shown("Play Button"));
    EXPECT_FALSE(shown("Buy Control"));
    EXPECT_FALSE(shown("Lock Icon"));
    EXPECT_EQ(prefs().getInt("Vehicle1"), 1);
    EXPECT_EQ(prefs().getInt("FirstTime"), 1);
    EXPECT_EQ(garage().totalEarningText->text, "0");
    // click returns an empty string when it went through and the reason when it did not, so a
    // refused click is checked by its text.
    EXPECT_EQ(click("RobotSelection", "LeftFun"), "control Left Arrow is not interactable");
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(Garage, PagingToALockedVehicleShowsItsPriceAndLockInsteadOfPlay) {
    start("Vehicle Selection");
    ASSERT_EQ(click("RobotSelection", "RightFun"), "");
    EXPECT_EQ(garage().activeObjectIdx, 1);
    EXPECT_FALSE(garage().playerList[0]->activeSelf());
    EXPECT_TRUE(garage().playerList[1]->activeSelf());
    EXPECT_TRUE(garage().playerDetails[1]->activeSelf());
    EXPECT_TRUE(garage().isLocked_Player);
    EXPECT_TRUE(shown("Buy Control"));
    EXPECT_TRUE(shown("Lock Icon"));
    EXPECT_FALSE(shown("Play Button"));
    EXPECT_FALSE(shown("Owned Caption"));
    // Compared with the scene's own price, so a change of prices does not break the test.
    EXPECT_EQ(garage().playerPriceText->text, std::to_string(garage().playerPrice[1]));
    EXPECT_TRUE(garage().leftButton_P->interactable);
    // Play on a locked vehicle does nothing.
    garage().Play();
    // A load takes about three seconds, so four are enough for one started by mistake to show as a
    // changed scene.
    run(4);
    EXPECT_EQ(sceneName(), "Vehicle Selection");
    EXPECT_FALSE(prefs().hasKey("Vehicle"));
    // The last vehicle disables the right arrow.
    for (int i = 2; i < 10; ++i) garage().RightFun();
    // Paging began at index 1, and the eight steps from i = 2 to 9 end on the last of the ten.
    EXPECT_EQ(garage().activeObjectIdx, 9);
    EXPECT_FALSE(garage().rightButton_P->interactable);
    EXPECT_TRUE(garage().leftButton_P->interactable);
}

// Too few coins: BUY says so, with how many are missing, until the player pages on.
TEST_F(Garage, BuyingNeedsTheWholePrice) {
    // extraCoins is counted from the price: 0 is the exact price and leaves nothing, -1 is one
    // coin short, 250 leaves 250 over.
    struct Case {
        int extraCoins;
        bool bought;
    } cases[] = {{0, true}, {-1, false}, {250, true}, {-1750, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraCoins);
        // Has to change before openOn: the first case buys Vehicle2, and the next one needs it
        // locked again.
        dataName = "data" + std::to_string(c.extraCoins); // a fresh store per case
        openOn(1, 0);
        const int price = garage().playerPrice[1];
        // The price is known only once the scene is up, so the coins are set afterwards and
        // UpdateText brings the labels in line.
        prefs().setInt("TotalEarning", price + c.extraCoins);
        garage().UpdateText();
        ASSERT_EQ(click("RobotSelection", "WatchAdDialogue"), "");
        EXPECT_TRUE(shown("Unlock Dialog"));
        EXPECT_EQ(garage().unlockdialoguePriceText->text, std::to_string(price));
        ASSERT_EQ(click("RobotSelection", "Buy_Player"), "");
        EXPECT_FALSE(shown("Unlock Dialog"));
        EXPECT_EQ(prefs().getInt("Vehicle2"), c.bought ? 1 : 0);
        // A purchase takes exactly the price: price + 250 becomes 250. A refused one at price - 1
        // leaves price - 1.
        EXPECT_EQ(coins(), c.bought ? c.extraCoins : price + c.extraCoins);
        EXPECT_EQ(garage().isLocked_Player, !c.bought);
        EXPECT_EQ(shown("Buy Cutscene"), c.bought);
        EXPECT_EQ(shown("Garage Interface"), !c.bought);
        // Both coin labels show the same total.
        EXPECT_EQ(garage().totalEarningText->text, std::to_string(coins()));
        EXPECT_EQ(garage().totalEarningText1->text, std::to_string(coins()));
        EXPECT_EQ(shown("Buy Refused"), !c.bought);
        if (!c.bought) {
            EXPECT_EQ(garage().buyRefusedText->text,
                      "Not enough coins: " + std::to_string(-c.extraCoins) + " more needed");
            ASSERT_EQ(click("RobotSelection", "RightFun"), "");
            EXPECT_FALSE(shown("Buy Refused")) << "it was about the vehicle paged away from";
        }
        game.reset();
    }
}

// Buying has to look at the store again, because isLocked_Player still holds what was true when
// the vehicle was paged to. Going by that flag would take coins for a vehicle already owned.
TEST_F(Garage, AVehicleGrantedWhileShownLockedIsNotSoldAgain) {
    // The daily calendar grants vehicle 5 while the garage shows it locked.
    openOn(4, 5000);
    ASSERT_TRUE(garage().isLocked_Player);
    prefs().setInt("Vehicle5", 1);
    ASSERT_EQ(click("RobotSelection", "Buy_Player"), "");
    EXPECT_EQ(coins(), 5000);
    EXPECT_FALSE(shown("Buy Cutscene"));
    EXPECT_TRUE(shown("Garage Interface"));
    EXPECT_EQ(prefs().getInt("Vehicle5"), 1);
    // The screen shows it owned at once, not only after paging away and back.
    EXPECT_FALSE(garage().isLocked_Player);
    EXPECT_FALSE(shown("Buy Control"));
    EXPECT_FALSE(shown("Lock Icon"));
    EXPECT_TRUE(shown("Owned Caption"));
    EXPECT_TRUE(shown("Play Button"));
}

TEST_F(Garage, BuyCutscenePlaysItsAnimationAndGivesTheGarageBackAfterItsLength) {
    openOn(1, 5000);
    garage().Buy_Player();
    game->frame(kDt);
    auto& anim = obj("Buy Cutscene").get<Animator>();
    EXPECT_EQ(anim.currentStateName(), "Buy Cutscene Car");
    EXPECT_TRUE(shown("Cutscene Stage"));
    EXPECT_FALSE(obj("Cover Sheet").activeSelf()); // the stage's third child makes way
    EXPECT_FALSE(garage().cam->activeSelf());
    EXPECT_FALSE(garage().geragePanal->activeSelf());
    // The two waits bracket the animation's length: past nine tenths of it after 7 seconds, over
    // by about 7.7. A longer or shorter animation needs new numbers here.
    run(7.0);
    EXPECT_TRUE(shown("Buy Cutscene"));
    EXPECT_GT(anim.normalizedTime(), 0.9f);
    EXPECT_TRUE(shown("Cutscene Caption"));
    run(0.7);
    EXPECT_FALSE(shown("Buy Cutscene"));
    EXPECT_TRUE(garage().geragePanal->activeSelf());
    EXPECT_TRUE(garage().cam->activeSelf());
    // Owned now: Play is back.
    EXPECT_TRUE(shown("Play Button"));

    // A second purchase in the same visit plays the cutscene again from its start.
    garage().RightFun();
    // Paid from what the first purchase left, so the 5000 coins must cover the prices at indices 1
    // and 2 together.
    garage().Buy_Player();
    game->frame(kDt);
    EXPECT_EQ(prefs().getInt("Vehicle3"), 1);
    EXPECT_TRUE(shown("Buy Cutscene"));
    // The first showing ended near 1, so a value this low proves a restart. The caption, which
    // comes up later in the animation, must be hidden again too.
    EXPECT_LT(anim.normalizedTime(), 0.05f);
    EXPECT_FALSE(shown("Cutscene Caption"));
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(Garage, GrantedVehicleIsShownFirstAndCelebratedOnceHalfASecondLater) {
    auto grant = [](PrefStore& p) {
        // Index 3 and "Vehicle4" are the same vehicle, counted from 0 and from 1.
        p.setInt("activecheck", 3);
        p.setInt("Vehicle4", 1);
        p.setInt("ShowStartCutScene", 1);
    };
    start("Vehicle Selection", grant);
    EXPECT_EQ(garage().activeObjectIdx, 3);
    EXPECT_TRUE(garage().playerList[3]->activeSelf());
    EXPECT_FALSE(garage().isLocked_Player);
    // The request is cleared on opening, before the cutscene has begun, so it cannot be celebrated
    // again on the next visit.
    EXPECT_EQ(prefs().getInt("ShowStartCutScene"), 0);
    run(0.4);
    EXPECT_FALSE(shown("Buy Cutscene"));
    run(0.2);
    EXPECT_TRUE(shown("Buy Cutscene"));
    EXPECT_FALSE(garage().geragePanal->activeSelf());

    game.reset(); // a second visit: no cutscene
    // Same store and nothing set beforehand: the vehicle shown comes from the saved activecheck,
    // and the cleared request keeps the cutscene away.
    start("Vehicle Selection");
    run(1.0);
    EXPECT_FALSE(shown("Buy Cutscene"));
    EXPECT_EQ(garage().activeObjectIdx, 3);
}

TEST_F(Garage, PlayStoresTheVehicleAndGoesToTheLevelSelectionThroughTheLoader) {
    openOn(2, 0);
    // The garage opened with this vehicle locked, and writing the key does not change what it
    // shows. Paging away and back makes it read the key.
    prefs().setInt("Vehicle3", 1);
    garage().LeftFun();
    garage().RightFun(); // checks the lock again
    game->frame(kDt);    // Play shows from the next frame on
    ASSERT_EQ(click("RobotSelection", "Play"), "");
    // Two countings of one vehicle: "Vehicle" is stored from 1, "activecheck" from 0.
    EXPECT_EQ(prefs().getInt("Vehicle"), 3);
    EXPECT_EQ(prefs().getInt("activecheck"), 2);
    EXPECT_TRUE(obj("Loading Fade").activeSelf());
    EXPECT_TRUE(obj("Loading Window").activeSelf());
    double took = runUntilScene("Level Selection");
    EXPECT_GE(took, 2.9);
    EXPECT_LT(took, 3.3);
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(Garage, VideoButtonsDoNothingWithoutNetwork) {
    openOn(1, 0);
    device().setReachability(Reachability::None);
    // A known value to start from, so that a reward kind written by any of the three calls would
    // show.
    prefs().setString("R", "No");
    garage().WatchVideo();
    garage().WatchAdDialogue();
    garage().BuyWatchVideo();
    EXPECT_EQ(prefs().getString("R"), "No");
    EXPECT_FALSE(prefs().hasKey("FreeCash"));
    EXPECT_TRUE(shown("Unlock Dialog")); // nothing asked, nothing closed
}

TEST_F(Garage, VideoRequestsStoreTheirRewardKindAndRaiseTheFlag) {
    struct Case {
        const char* op;
        const char* kind;
    } cases[] = {{"WatchVideo", "Single"}, {"BuyWatchVideo", "UnlockCar"}};
    openOn(1, 0);
    for (const Case& c : cases) {
        // Both cases share one garage, so the flag and the kind are put back first; otherwise the
        // second could pass on what the first left.
        prefs().setInt("FreeCash", 0);
        prefs().setString("R", "No");
        world().callOp(garage(), c.op);
        EXPECT_EQ(prefs().getString("R"), c.kind) << c.op;
        EXPECT_EQ(prefs().getInt("FreeCash"), 1) << c.op;
    }
    EXPECT_FALSE(shown("Unlock Dialog"));
}

TEST_F(Garage, VideoUnlockOwnsTheShownVehicleWithoutCoinsOrCutscene) {
    openOn(4, 700);
    garage().OnVideoUnlockFunction();
    EXPECT_EQ(prefs().getInt("Vehicle5"), 1);
    EXPECT_FALSE(garage().isLocked_Player);
    EXPECT_EQ(coins(), 700);
    // Play appears with the next frame, not within the unlocking call.
    game->frame(kDt);
    EXPECT_TRUE(shown("Play Button"));
    EXPECT_TRUE(shown("Owned Caption"));
    EXPECT_FALSE(shown("Buy Cutscene"));
}

TEST_F(Garage, RateLinkNeedsTheRateKeyAndMoreGamesOpensTheDeveloperPage) {
    start("Vehicle Selection");
    garage().RateUs();
    EXPECT_TRUE(device().openedAddresses().empty());
    prefs().setInt("RateUs", 1);
    garage().RateUs();
    garage().MoreGames();
    // Exactly two addresses also means the first RateUs, made without the key, added none. It is
    // an ASSERT because the lines below index the list.
    ASSERT_EQ(device().openedAddresses().size(), 2u);
    EXPECT_EQ(device().openedAddresses()[0], "market://details?id=" + device().appIdentifier());
    EXPECT_EQ(device().openedAddresses()[1], garage().developerPageAddress);
    // Without this, an empty address in the scene would satisfy the comparison above.
    EXPECT_FALSE(garage().developerPageAddress.empty());
}

} // namespace
} // namespace fl::test
