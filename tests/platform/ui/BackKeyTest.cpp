#include "platform/ui/BackKey.h"
#include "UiFixture.h"

namespace fl::uitest {
namespace {

// A screen with a pause button, a menu whose resume button covers it, and a dialog over the
// menu with its "No": the back key presses whichever of them a finger could press first.
class BackKeyTest : public UiFixture {
  public:
    BackKeyTest() {
        pause = &button("Pause", {1700, 20, 120, 120});
        pause->onClick = {bind(*probe, "say", "pause")};
        menu = &world->createObject("Menu");
        element<Image>("Menu Backdrop", {0, 0, 1920, 1080}, menu); // takes every press
        resume = &button("Resume", {760, 380, 400, 100}, menu);
        resume->onClick = {bind(*probe, "say", "resume")};
        dialog = &world->createObject("Dialog");
        element<Image>("Dialog Backdrop", {560, 300, 800, 420}, dialog);
        no = &button("No", {1000, 560, 300, 100}, dialog);
        no->onClick = {bind(*probe, "say", "no")};
        keys = &world->createObject("Back Key").add<BackKey>();
        keys->buttons = {no->object(), resume->object(), pause->object()};
    }
    void back() {
        input->tapKey(Key::Escape);
        frames(2);
    }
    Button *pause, *resume, *no;
    SceneObject *menu, *dialog;
    BackKey* keys;
};

TEST_F(BackKeyTest, TheKeyPressesTheFirstButtonAFingerCouldPress) {
    struct Case {
        const char* name;
        bool menuUp, dialogUp, noInteractable;
        const char* pressed; // "" none
    } cases[] = {
        {"driving: pause", false, false, true, "pause"},
        {"menu up: resume, not the covered pause", true, false, true, "resume"},
        {"dialog over the menu: no", true, true, true, "no"},
        {"the dialog's No locked: the rest lies under the dialog", true, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->setActive(c.menuUp);
        dialog->setActive(c.dialogUp);
        no->setInteractable(c.noInteractable);
        probe->calls.clear();
        back();
        const std::vector<std::string> want =
            *c.pressed ? std::vector<std::string>{std::string("say ") + c.pressed}
                       : std::vector<std::string>{};
        EXPECT_EQ(probe->calls, want);
    }
}

TEST_F(BackKeyTest, NothingToPressOrNoKeyDoesNothing) {
    menu->setActive(false);
    dialog->setActive(false);
    pause->object().setActive(false); // a cutscene holds the screen
    back();
    frames(10);
    EXPECT_TRUE(probe->calls.empty());
    // Held down over many frames is one press, when it went down.
    pause->object().setActive(true);
    input->pressKey(Key::Escape);
    frames(5);
    input->releaseKey(Key::Escape);
    frames(2);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"say pause"}));
    // A dead entry in the list is skipped.
    world->destroy(no->object());
    frames(1);
    probe->calls.clear();
    back();
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"say pause"}));
}

} // namespace
} // namespace fl::uitest
