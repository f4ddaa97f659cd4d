// The main menu's first-run keys, exit prompt and privacy panel, and the player profile.
#include "game/screens/MainMenu.h"
#include "MenuGame.h"
#include "ads/GoogleAdMobController.h"
#include "ads/RemoteValues.h"
#include "game/screens/loginScript.h"
#include "game/screens/user_Pref.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"

namespace fl::test {
namespace {

// Exercises the main menu and the player profile, which both live in the Vehicle Selection scene.
// The first-run checks start the scene on an empty store and then again on the same one, to tell
// keys written once from keys overwritten. Prompts and dialogs are mostly opened the way a player
// would, by the back key, button clicks or taps, with frames run where the outcome needs them. The
// profile dialog writes the name and avatar to the store, and the display picks them up at once
// and on the next visit.
class MainMenuTest : public MenuGame {
  protected:
    MainMenu& menu() { return one<MainMenu>(); }
    // The key arrives through the input, so frames have to run before the menu has dealt with it.
    void back() {
        world().get<Input>().tapKey(Key::Escape);
        game->frame(kDt);
        game->frame(kDt);
    }
};

TEST_F(MainMenuTest, FirstRunWritesThePrivacyAndStarKeysOnce) {
    start("Vehicle Selection");
    // Reading with a default of 7 tells a stored 0 from a missing key, which would come back as 7.
    for (const char* key : {"Privacy", "GamePlayHandPref", "PrivacyHandPref"})
        EXPECT_EQ(prefs().getInt(key, 7), 0) << key;
    // -1 is the value that shows no stars; 0 would already show one.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(prefs().getInt("LevelStar" + std::to_string(i), 7), -1) << i;
    EXPECT_FALSE(prefs().hasKey("LevelStar30"));

    // Later starts find the keys and leave them alone.
    prefs().setInt("Privacy", 1);
    prefs().setInt("LevelStar0", 2);
    prefs().setInt("LevelStar5", 1);
    // The reset ends the game but not its store, so the second start is a later run for the same
    // player.
    game.reset();
    start("Vehicle Selection");
    EXPECT_EQ(prefs().getInt("Privacy"), 1);
    EXPECT_EQ(prefs().getInt("LevelStar0"), 2);
    EXPECT_EQ(prefs().getInt("LevelStar5"), 1);
}

TEST_F(MainMenuTest, FreshGameShowsNoStarsOnTheLevelButtons) {
    // The garage runs first to write -1 for the levels. Opened on an empty store, the level
    // selection would show a star on a level whose key is missing.
    start("Vehicle Selection");
    game.reset();
    start("Level Selection");
    // Stars appear one after another with a delay, so time has to pass before their absence means
    // anything.
    run(3);
    int stars = 0, shown = 0;
    // Objects are matched by the start of their name: searching backwards from position 0 can
    // match nowhere else.
    for (auto& o : world().objects())
        if (o->name().rfind("Star ", 0) == 0) {
            ++stars;
            if (o->activeSelf()) ++shown;
        }
    // Without this count the check below would also pass in a scene that has no stars.
    ASSERT_GE(stars, 3); // the level buttons carry their stars, hidden
    EXPECT_EQ(shown, 0);
}

TEST_F(MainMenuTest, BackTwiceOpensAndClosesTheExitPromptAndLeavesTheLoadingAdAlone) {
    start("Vehicle Selection");
    auto& ads = RemoteValues::Instance->AdmobManager.get();
    ads.RequestSquareBannerAd(); // a loading ad on screen when the player presses back
    run(2);
    // Kept so that the later comparison can tell the same ad from one taken down and requested
    // again.
    auto view = ads.SquarebannerView;
    ASSERT_TRUE(view && !view->destroyed());
    ASSERT_FALSE(menu().exitdlg->activeSelf());
    back();
    EXPECT_TRUE(menu().exitdlg->activeSelf());
    EXPECT_TRUE(menu().isExit);
    back();
    EXPECT_FALSE(menu().exitdlg->activeSelf());
    EXPECT_FALSE(menu().isExit);
    EXPECT_FALSE(game->quitRequested());
    EXPECT_EQ(ads.SquarebannerView, view);
    EXPECT_FALSE(view->destroyed());
    // The exit button's No takes the loading ad down.
    ASSERT_EQ(click("MainMenu", "ExitFun"), "");
    ASSERT_EQ(click("MainMenu", "No"), "");
    EXPECT_TRUE(ads.SquarebannerView->destroyed());
}

TEST_F(MainMenuTest, BackWithoutAPromptStopsThereAndLeavesThePromptMarkedShut) {
    start("Vehicle Selection");
    menu().exitdlg = {}; // the scene lost its prompt
    back();
    // With no prompt to show, the frame handler stops with a logged error. isExit must not stay
    // set after that, or the next back would set about closing a prompt that never opened.
    EXPECT_TRUE(Log::contains("error: MainMenu.onFrame")) << firstError();
    EXPECT_FALSE(menu().isExit);
    back();
    EXPECT_FALSE(menu().isExit);
}

TEST_F(MainMenuTest, ExitButtonOpensThePromptNoClosesItYesQuits) {
    start("Vehicle Selection");
    ASSERT_EQ(click("MainMenu", "ExitFun"), "");
    EXPECT_TRUE(menu().exitdlg->activeSelf());
    ASSERT_EQ(click("MainMenu", "No"), "");
    EXPECT_FALSE(menu().exitdlg->activeSelf());
    EXPECT_FALSE(menu().isExit);
    back(); // the prompt's state follows the buttons: back opens it again
    EXPECT_TRUE(menu().exitdlg->activeSelf());
    ASSERT_EQ(click("MainMenu", "Yes"), "");
    EXPECT_TRUE(game->quitRequested());
}

TEST_F(MainMenuTest, PrivacyPanelOpensSavesAndLinks) {
    start("Vehicle Selection");
    ASSERT_EQ(click("MainMenu", "PrivacyActiveBtn"), "");
    EXPECT_TRUE(menu().privacyPanel->activeSelf());
    ASSERT_EQ(click("MainMenu", "PrivacyLink"), "");
    ASSERT_EQ(device().openedAddresses().size(), 1u);
    EXPECT_EQ(device().openedAddresses()[0], menu().privacyAddress);
    ASSERT_EQ(click("MainMenu", "PrivacySave"), "");
    EXPECT_EQ(prefs().getInt("Privacy"), 1);
    EXPECT_FALSE(menu().privacyPanel->activeSelf());
}

// Groups the two halves of the profile: login is the component on the dialog that edits it,
// display the one that shows it in the garage. A chosen avatar is marked by enabling the hover's
// image, not by switching its object on.
class Profile : public MenuGame {
  protected:
    SceneObject& dialog() { return obj("Profile Dialog"); }
    loginScript& login() { return dialog().get<loginScript>(); }
    user_Pref& display() { return one<user_Pref>(); }
    bool highlighted(int i) { return login().avatarHovers[i]->get<Image>().enabled; }
    // The profile display is the button that opens the dialog.
    void openDialog() { tapOn(obj("Profile Button").get<Button>()); }
    // Presses the element's centre through the input, so the target is found by its place on
    // screen rather than by a method name.
    void tapOn(const UiElement& e) {
        world().get<Input>().tap(e.center());
        game->frame(kDt);
        game->frame(kDt);
    }
};

TEST_F(Profile, WithoutAProfileTheDisplayShowsYouWithAvatarOneAndTheDialogStaysShut) {
    start("Vehicle Selection");
    EXPECT_EQ(display().displayField->text, "You");
    // With nothing saved the display falls back to avatar 1, while the dialog starts from avatar
    // 0: the two defaults differ.
    EXPECT_EQ(display().displayAvatar->sprite, display().avatarAll[1]->get<Image>().sprite);
    EXPECT_FALSE(dialog().activeSelf()); // not on every garage visit
    run(1);
    EXPECT_FALSE(dialog().activeSelf());
}

TEST_F(Profile, TheDialogHighlightsAvatarZeroAndNeedsANameToConfirm) {
    start("Vehicle Selection");
    openDialog();
    auto& ok = login().okButton.get();
    EXPECT_TRUE(highlighted(0));
    for (int i = 1; i < login().avatarHovers.count(); ++i) EXPECT_FALSE(highlighted(i)) << i;
    EXPECT_FALSE(ok.interactable);
    EXPECT_EQ(display().displayField->text, "You"); // the display keeps its own default

    auto& field = login().inputField->get<InputField>();
    field.setText("Sam");
    // The button follows the field in the frame loop, so a frame runs after each change of text.
    game->frame(kDt);
    EXPECT_TRUE(ok.interactable);
    field.setText("");
    game->frame(kDt);
    EXPECT_FALSE(ok.interactable);
    EXPECT_EQ(world().get<UiSystem>().click("loginScript", "storeName"),
              "control Profile Save Button is not interactable");
}

TEST_F(Profile, ConfirmingStoresNameAndAvatarAndTheNextVisitShowsThem) {
    start("Vehicle Selection");
    openDialog();
    ASSERT_TRUE(dialog().activeSelf());
    // Typed through the real field: a tap focuses it, the text goes in.
    auto& field = login().inputField->get<InputField>();
    tapOn(field);
    ASSERT_TRUE(field.focused());
    world().get<Input>().typeText("Robin");
    game->frame(kDt);
    game->frame(kDt);
    // The argument picks the avatar: 3 is its index in the lists and also the value stored as
    // userAvatar.
    ASSERT_EQ(click("loginScript", "avatar1", 3), "");
    EXPECT_TRUE(highlighted(3));
    EXPECT_FALSE(highlighted(0));
    ASSERT_EQ(click("loginScript", "storeName"), "");
    EXPECT_EQ(prefs().getString("playerName"), "Robin");
    EXPECT_EQ(prefs().getInt("userAvatar"), 3);
    EXPECT_EQ(prefs().getInt("login"), 1);
    EXPECT_FALSE(dialog().activeSelf());
    // A copy of the sprite's name, because it is compared again after the reset below has ended
    // the game it came from.
    const std::string avatar3 = login().avatarAll[3]->get<Image>().sprite;
    EXPECT_EQ(display().displayField->text, "Robin");
    EXPECT_EQ(display().displayAvatar->sprite, avatar3);

    game.reset();
    start("Vehicle Selection");
    EXPECT_EQ(display().displayField->text, "Robin");
    EXPECT_EQ(display().displayAvatar->sprite, avatar3);
    // Opened again, the dialog starts from avatar 0; confirming the avatar alone stores it.
    openDialog();
    EXPECT_TRUE(highlighted(0));
    // okAvatarDialogue stores the avatar and leaves the name: 3 becomes 0, Robin stays.
    ASSERT_EQ(click("loginScript", "okAvatarDialogue"), "");
    EXPECT_EQ(prefs().getInt("userAvatar"), 0);
    EXPECT_EQ(prefs().getString("playerName"), "Robin");
}

} // namespace
} // namespace fl::test
