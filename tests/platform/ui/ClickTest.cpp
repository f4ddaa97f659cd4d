/*
 * Feeds touches to a button and checks which of them count as a click, then checks clicks
 * requested by class and operation name. The fixture's Play button has three bindings that write
 * to probe->calls, so one click shows as three entries and a refused one as none. Input is
 * injected first and the frames that follow carry it through, so results are read after stepping
 * the world. The table-driven tests build a new fixture for each case, which keeps a press or a
 * lock from reaching the next one.
 */
#include "UiFixture.h"

#include <functional>

namespace fl::uitest {
namespace {

using Calls = std::vector<std::string>;

class ClickTest : public UiFixture {
  public:
    ClickTest() {
        play = &button("Play", {100, 100, 200, 100});
        // The order matters to the tests: they expect "poke", "hit 7", "say hi" in exactly this
        // sequence.
        play->onClick = {bind(*probe, "poke"), bind(*probe, "hit", 7), bind(*probe, "say", "hi")};
    }
    // One frame per phase, so press, move and release reach the UI in separate frames.
    void touch(int id, TouchPhase phase, glm::vec2 p) {
        input->injectTouch(id, phase, p);
        frames(1);
    }
    Button* play = nullptr;
};

TEST_F(ClickTest, ATapFiresEveryBindingOnceWhenItEnds) {
    input->tap(play->center());
    // A tap is spread over two frames: the first brings the press, the second the release that
    // fires the bindings.
    frames(1);
    EXPECT_TRUE(probe->calls.empty()) << "fired on the way down";
    EXPECT_TRUE(play->pressed());
    frames(1);
    EXPECT_EQ(probe->calls, (Calls{"poke", "hit 7", "say hi"}));
    EXPECT_FALSE(play->pressed());
    frames(3);
    EXPECT_EQ(probe->calls.size(), 3u);
}

TEST_F(ClickTest, APressOnAnElementInsideTheButtonIsTheButtons) {
    // The label covers the button completely and takes input itself, so the press lands on the
    // child and has to be passed to the button above it in the hierarchy.
    element<Label>("Caption", {100, 100, 200, 100}, &play->object()).blocksInput = true;
    tapAt({150, 150});
    EXPECT_EQ(probe->calls.size(), 3u);
}

struct GestureCase {
    const char* name;
    std::function<void(ClickTest&)> gesture;
    bool clicks;
};

TEST(ClickGestures, OnlyAPressThatBeginsAndEndsOverTheButtonClicks) {
    // GoogleTest leaves TestBody pure virtual, so it is overridden here to let a plain TEST
    // construct fixtures itself. SetUp is not called on such objects; the setup has to happen in
    // constructors.
    struct Fixture : ClickTest {
        void TestBody() override {}
    };
    // Play spans x 100 to 300 and y 100 to 200, so the first point is inside it and the second far
    // outside.
    const glm::vec2 on{150, 150}, off{900, 900};
    const std::vector<std::pair<const char*, std::function<void(Fixture&)>>> clicking = {
        {"down and up on it",
         [&](Fixture& f) {
             f.touch(1, TouchPhase::Began, on);
             f.touch(1, TouchPhase::Ended, on);
         }},
        {"slid off and back before letting go",
         [&](Fixture& f) {
             f.touch(1, TouchPhase::Began, on);
             f.touch(1, TouchPhase::Moved, off);
             f.touch(1, TouchPhase::Moved, on);
             f.touch(1, TouchPhase::Ended, on);
         }},
    };
    const std::vector<std::pair<const char*, std::function<void(Fixture&)>>> notClicking = {
        {"let go somewhere else",
         [&](Fixture& f) {
             f.touch(1, TouchPhase::Began, on);
             f.touch(1, TouchPhase::Ended, off);
         }},
        {"began somewhere else",
         [&](Fixture& f) {
             // Sliding onto the button later does not help: the press belongs to the place where
             // it began.
             f.touch(1, TouchPhase::Began, off);
             f.touch(1, TouchPhase::Moved, on);
             f.touch(1, TouchPhase::Ended, on);
         }},
        {"cancelled",
         [&](Fixture& f) {
             f.touch(1, TouchPhase::Began, on);
             f.touch(1, TouchPhase::Canceled, on);
         }},
        {"not interactable",
         [&](Fixture& f) {
             f.play->interactable = false;
             f.touch(1, TouchPhase::Began, on);
             EXPECT_FALSE(f.play->pressed());
             f.touch(1, TouchPhase::Ended, on);
         }},
        {"made not interactable while held",
         [&](Fixture& f) {
             f.touch(1, TouchPhase::Began, on);
             // Locking the button in mid-press must both cancel the click and release the pressed
             // state.
             f.play->interactable = false;
             f.touch(1, TouchPhase::Ended, on);
             EXPECT_FALSE(f.play->pressed());
         }},
        {"hidden while held",
         [&](Fixture& f) {
             f.touch(1, TouchPhase::Began, on);
             f.play->object().setActive(false);
             f.touch(1, TouchPhase::Ended, on);
         }},
        {"covered by an overlay",
         [&](Fixture& f) {
             f.element<Image>("Overlay", {0, 0, 1920, 1080});
             f.touch(1, TouchPhase::Began, on);
             f.touch(1, TouchPhase::Ended, on);
         }},
    };
    for (auto& [name, gesture] : clicking) {
        SCOPED_TRACE(name);
        Fixture f;
        gesture(f);
        EXPECT_EQ(f.probe->calls.size(), 3u);
    }
    for (auto& [name, gesture] : notClicking) {
        SCOPED_TRACE(name);
        Fixture f;
        gesture(f);
        // Gives a late click two more frames to show up before the list is required to be empty.
        f.frames(2);
        EXPECT_TRUE(f.probe->calls.empty());
    }
}

TEST_F(ClickTest, TwoFingersOnOneButtonKeepItPressedUntilBothLetGo) {
    input->injectTouch(1, TouchPhase::Began, {150, 150});
    // Both fingers go down within the same frame, and the button has to track them by id.
    input->injectTouch(2, TouchPhase::Began, {160, 150});
    frames(1);
    touch(1, TouchPhase::Ended, {150, 150});
    EXPECT_TRUE(play->pressed());
    touch(2, TouchPhase::Ended, {160, 150});
    EXPECT_FALSE(play->pressed());
    EXPECT_EQ(probe->calls.size(), 6u); // each finger clicked
}

TEST_F(ClickTest, ABindingWhoseTargetIsGoneIsLoggedAndTheRestStillRun) {
    UiProbe& other = world->createObject("Other").add<UiProbe>();
    // The binding with the lost target comes first, so the single "poke" proves that the list is
    // carried on after the failure.
    play->onClick = {bind(other, "poke"), bind(*probe, "poke")};
    world->destroy(other.object());
    frames(1);
    tapAt(play->center());
    EXPECT_EQ(probe->calls, (Calls{"poke"}));
    EXPECT_TRUE(Log::contains("control bound to poke: its target no longer exists"));
}

// --- Play-script clicks.

struct ScriptClick {
    const char* name;
    std::function<void(ClickTest&)> setup;
    const char* className;
    const char* op;
    // Picks among controls bound to the same operation; left empty, the class and operation alone
    // decide.
    OpArg arg;
    const char* reason; // "" when it goes through
    Calls calls;        // what the probe sees two frames later
};

TEST(ScriptClicks, PressTheBoundControlThroughTheRealPathOrSayWhyNot) {
    struct Fixture : ClickTest {
        void TestBody() override {}
    };
    // Play also has a "hit" binding, with 7, so these cases show that the argument selects the
    // control and not just the operation.
    auto levels = [](ClickTest& t) {
        // The level list: three buttons that call the same operation with their number.
        for (int i = 1; i <= 3; ++i) {
            Button& b = t.button("Level" + std::to_string(i),
                                 {400.f + 200 * static_cast<float>(i), 600, 150, 150});
            b.onClick = {bind(*t.probe, "hit", i)};
        }
    };
    // A click is made on the whole control, not on the one binding that was asked for: requesting
    // "poke" on Play also runs "hit 7" and "say hi".
    const std::vector<ScriptClick> cases = {
        {"no argument", [](ClickTest&) {}, "UiProbe", "poke", {}, "", {"poke", "hit 7", "say hi"}},
        {"the button with that int argument", levels, "UiProbe", "hit", 2, "", {"hit 2"}},
        {"a float argument matches an int one", levels, "UiProbe", "hit", 3.0f, "", {"hit 3"}},
        {"a string argument",
         [](ClickTest&) {},
         "UiProbe",
         "say",
         std::string("hi"),
         "",
         {"poke", "hit 7", "say hi"}},
        {"no such operation",
         [](ClickTest&) {},
         "UiProbe",
         "jump",
         {},
         "no active control bound to UiProbe.jump",
         {}},
        {"no control with that argument",
         levels,
         "UiProbe",
         "hit",
         9,
         "no active control bound to UiProbe.hit 9",
         {}},
        {"another class",
         [](ClickTest&) {},
         "Garage",
         "poke",
         {},
         "no active control bound to Garage.poke",
         {}},
        {"hidden",
         [](ClickTest& t) { t.play->object().setActive(false); },
         "UiProbe",
         "poke",
         {},
         "no active control bound to UiProbe.poke",
         {}},
        {"a disabled button is not there",
         [](ClickTest& t) { t.play->enabled = false; },
         "UiProbe",
         "poke",
         {},
         "no active control bound to UiProbe.poke",
         {}},
        {"locked",
         [](ClickTest& t) { t.play->interactable = false; },
         "UiProbe",
         "poke",
         {},
         "control Play is not interactable",
         {}},
        {"covered by an open panel",
         [](ClickTest& t) {
             // The object's name matters, as it is repeated in the expected reason.
             t.element<Image>("PausePanel", {0, 0, 1920, 1080});
         },
         "UiProbe",
         "poke",
         {},
         "control Play is covered by PausePanel",
         {}},
        {"a label on top does not cover it",
         [](ClickTest& t) {
             // As large as the panel of the previous case, but blocksInput is left at its default
             // here, unlike on the caption label earlier.
             t.element<Label>("Title", {0, 0, 1920, 1080});
         },
         "UiProbe",
         "poke",
         {},
         "",
         {"poke", "hit 7", "say hi"}},
        {"a locked twin does not hide the working one",
         [](ClickTest& t) {
             // Both buttons are bound to "poke", so the search must go on past the locked one
             // instead of reporting it.
             t.play->interactable = false;
             t.button("Play2", {600, 100, 200, 100}).onClick = {bind(*t.probe, "poke")};
         },
         "UiProbe",
         "poke",
         {},
         "",
         {"poke"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setup(f);
        EXPECT_EQ(f.ui->click(c.className, c.op, c.arg), c.reason);
        EXPECT_TRUE(f.probe->calls.empty()) << "a script click waits for the frames";
        // One frame for the press and one for the release, as with a tap by hand.
        f.frames(2);
        EXPECT_EQ(f.probe->calls, c.calls);
    }
}

} // namespace
} // namespace fl::uitest
