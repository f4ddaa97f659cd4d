/*
 * Checks that input injected at any moment becomes visible to the game frame by frame. Tests call
 * the inject, press, tap and set methods on an Input owned by a World, run world.frame, then read
 * touches, keys, text or sensors as a game would. Most of them turn on timing: what is injected
 * waits for the next frame, a press and its release are shown in separate frames, and a hold drops
 * touches, keys and text while sensors go on. The key name lookup is tested apart, without a
 * world.
 */
#include "platform/input/Input.h"

#include "platform/core/EngineError.h"
#include "platform/core/World.h"
#include "tests/support/FrameTime.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fl {
namespace {

using test::kDt;

class InputTest : public ::testing::Test {
  protected:
    // The world owns the Input and updates it in world.frame; the fixture keeps only a reference.
    // world must be declared before input, since members are initialised in order of declaration
    // and input is taken from it.
    InputTest() : input(world.add(std::make_unique<Input>())) {}
    World world;
    Input& input;
};

// What one finger should read after a frame; nullopt: it is not there.
struct TouchExpect {
    TouchPhase phase;
    glm::vec2 position;
    glm::vec2 delta;
};
// One row is one frame: inject runs first, then the frame, then the check. The rows follow the
// same finger, so a row's delta counts from the position in the row before.
struct TouchStep {
    const char* what;
    std::function<void(Input&)> inject;
    std::optional<TouchExpect> expect;
};

TEST_F(InputTest, OneFingerGoesThroughItsPhasesFrameByFrame) {
    const std::vector<TouchStep> steps = {
        {"down",
         [](Input& in) {
             in.injectTouch(3, TouchPhase::Began, {100, 200});
         },
         TouchExpect{TouchPhase::Began, {100, 200}, {0, 0}}},
        {"held still", [](Input&) {}, TouchExpect{TouchPhase::Stationary, {100, 200}, {0, 0}}},
        {"moved",
         [](Input& in) {
             in.injectTouch(3, TouchPhase::Moved, {110, 190});
         },
         TouchExpect{TouchPhase::Moved, {110, 190}, {10, -10}}},
        {"two moves in one frame add up",
         [](Input& in) {
             // The frame shows only the last position, and the delta is the sum: from (110, 190)
             // through (120, 190) to (130, 195) gives (20, 5). The halfway point is never seen.
             in.injectTouch(3, TouchPhase::Moved, {120, 190});
             in.injectTouch(3, TouchPhase::Moved, {130, 195});
         },
         TouchExpect{TouchPhase::Moved, {130, 195}, {20, 5}}},
        {"a move to where it is stays still",
         [](Input& in) {
             // The phase follows the distance covered, not the event injected, so a move of zero
             // length reads as Stationary.
             in.injectTouch(3, TouchPhase::Moved, {130, 195});
         },
         TouchExpect{TouchPhase::Stationary, {130, 195}, {0, 0}}},
        {"held still again", [](Input&) {},
         TouchExpect{TouchPhase::Stationary, {130, 195}, {0, 0}}},
        {"lifted with a last move",
         [](Input& in) {
             // The lift brings its own position, so the last pixel of movement still shows up as a
             // delta of (1, 0) in the Ended frame.
             in.injectTouch(3, TouchPhase::Ended, {131, 195});
         },
         TouchExpect{TouchPhase::Ended, {131, 195}, {1, 0}}},
        {"gone the frame after", [](Input&) {}, std::nullopt},
        {"a move of a lifted finger is ignored",
         [](Input& in) {
             // Finger 3 has left and no new Began was injected, so the move must not bring it
             // back.
             in.injectTouch(3, TouchPhase::Moved, {50, 50});
         },
         std::nullopt},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.inject(input);
        world.frame(kDt);
        // Looked up again after every frame, because the finger may have gone. A null result is
        // the expected one in the last two rows.
        const Touch* t = input.findTouch(3);
        if (!s.expect) {
            EXPECT_EQ(t, nullptr);
            EXPECT_EQ(input.touchCount(), 0);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(input.touchCount(), 1);
        EXPECT_EQ(t->phase, s.expect->phase);
        EXPECT_EQ(t->position, s.expect->position);
        EXPECT_EQ(t->delta, s.expect->delta);
        // Stays where the finger first came down, through all the moves and the lift.
        EXPECT_EQ(t->startPosition, glm::vec2(100, 200));
    }
}

TEST_F(InputTest, InjectedInputWaitsForTheNextFrame) {
    input.injectTouch(0, TouchPhase::Began, {5, 5});
    input.pressKey(Key::Space);
    input.setAcceleration({0.5f, 0, -0.5f});
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.keyHeld(Key::Space));
    // Before any value has arrived, acceleration reads (0, 0, -1), not zero.
    EXPECT_EQ(input.acceleration(), glm::vec3(0, 0, -1));
    world.frame(kDt);
    EXPECT_EQ(input.touchCount(), 1);
    EXPECT_TRUE(input.keyHeld(Key::Space));
    EXPECT_EQ(input.acceleration(), glm::vec3(0.5f, 0, -0.5f));
}

TEST_F(InputTest, BeganAndEndedAlwaysGetAFrameEach) {
    // A tap, and a down and up injected together, read the same way: down one frame, up the
    // next, gone the one after.
    for (bool useTap : {true, false}) {
        SCOPED_TRACE(useTap ? "tap" : "began and ended injected together");
        int id = 7;
        if (useTap) {
            // A tap chooses its own id, so the 7 above counts only for the pair injected by hand.
            id = input.tap({300, 400});
        } else {
            input.injectTouch(id, TouchPhase::Began, {300, 400});
            input.injectTouch(id, TouchPhase::Ended, {300, 400});
        }
        world.frame(kDt);
        ASSERT_NE(input.findTouch(id), nullptr);
        EXPECT_EQ(input.findTouch(id)->phase, TouchPhase::Began);
        world.frame(kDt);
        ASSERT_NE(input.findTouch(id), nullptr);
        EXPECT_EQ(input.findTouch(id)->phase, TouchPhase::Ended);
        world.frame(kDt);
        EXPECT_EQ(input.findTouch(id), nullptr);
    }
}

TEST_F(InputTest, ALiftedFingerThatComesDownAgainWaitsItsTurn) {
    input.injectTouch(1, TouchPhase::Began, {10, 10});
    world.frame(kDt);
    input.injectTouch(1, TouchPhase::Ended, {10, 10});
    // The same id is lifted and put down between two frames. The Ended is shown first and the new
    // Began is held back a frame; otherwise the game would miss the lift or see one finger jump
    // from (10, 10) to (90, 90).
    input.injectTouch(1, TouchPhase::Began, {90, 90});
    world.frame(kDt);
    EXPECT_EQ(input.findTouch(1)->phase, TouchPhase::Ended);
    world.frame(kDt);
    ASSERT_NE(input.findTouch(1), nullptr);
    EXPECT_EQ(input.findTouch(1)->phase, TouchPhase::Began);
    EXPECT_EQ(input.findTouch(1)->position, glm::vec2(90, 90));
}

TEST_F(InputTest, FingersAreIndependentAndTapsTakeAFreeId) {
    input.mouseButton(true, {1, 1}); // the mouse is touch 0
    input.injectTouch(1, TouchPhase::Began, {2, 2});
    world.frame(kDt);
    int tapId = input.tap({3, 3});
    // Ids 0 and 1 are down, so the tap gets 2. The id is known at once, before a frame has shown
    // the touch.
    EXPECT_EQ(tapId, 2);
    input.mouseMove({11, 1});
    world.frame(kDt);
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.findTouch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.findTouch(0)->delta, glm::vec2(10, 0));
    EXPECT_EQ(input.findTouch(1)->phase, TouchPhase::Stationary);
    EXPECT_EQ(input.findTouch(2)->phase, TouchPhase::Began);
    // touch takes an index into the current touches, findTouch an id. With three touches the valid
    // indexes are 0 to 2, and 3 throws.
    EXPECT_EQ(input.touch(2).id, 2);
    EXPECT_THROW(input.touch(3), EngineError);
    input.mouseButton(false, {11, 1});
    world.frame(kDt);
    EXPECT_EQ(input.findTouch(0)->phase, TouchPhase::Ended);
    // The tap lifts by itself in its second frame; only the mouse had to be released.
    EXPECT_EQ(input.findTouch(2)->phase, TouchPhase::Ended);
}

TEST_F(InputTest, MouseMovesOnlyWhileHeld) {
    // No button is down, so there is no touch 0 to move and the call must not create one.
    input.mouseMove({5, 5});
    world.frame(kDt);
    EXPECT_EQ(input.touchCount(), 0);
}

// The three flags are what Escape should read after the frame. down and up mark the one frame in
// which the key changes; held stays true from the press until the release is shown.
struct KeyFrame {
    std::function<void(Input&)> inject;
    bool held, down, up;
};

TEST_F(InputTest, KeysReadHeldDownAndUpPerFrame) {
    // The rows share one key and run in order. A second press while it is held gives no new down,
    // and a tap takes two rows: down in one, up in the next.
    const std::vector<KeyFrame> frames = {
        {[](Input& in) { in.pressKey(Key::Escape); }, true, true, false},
        {[](Input&) {}, true, false, false},
        {[](Input& in) { in.pressKey(Key::Escape); }, true, false, false}, // already held
        {[](Input& in) { in.releaseKey(Key::Escape); }, false, false, true},
        {[](Input&) {}, false, false, false},
        {[](Input& in) { in.tapKey(Key::Escape); }, true, true, false},
        {[](Input&) {}, false, false, true},
        {[](Input&) {}, false, false, false},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        frames[i].inject(input);
        world.frame(kDt);
        EXPECT_EQ(input.keyHeld(Key::Escape), frames[i].held);
        EXPECT_EQ(input.keyDown(Key::Escape), frames[i].down);
        EXPECT_EQ(input.keyUp(Key::Escape), frames[i].up);
        EXPECT_FALSE(input.keyHeld(Key::Space));
    }
}

TEST_F(InputTest, AKeyTappedWhileAnotherIsHeldDoesNotDisturbIt) {
    input.pressKey(Key::W);
    input.tapKey(Key::Space);
    world.frame(kDt);
    EXPECT_TRUE(input.keyDown(Key::W));
    EXPECT_TRUE(input.keyDown(Key::Space));
    // The tap's release comes in this frame and must lift Space alone, leaving W held.
    world.frame(kDt);
    EXPECT_TRUE(input.keyHeld(Key::W));
    EXPECT_TRUE(input.keyUp(Key::Space));
}

TEST_F(InputTest, TypedTextLastsOneFrame) {
    // Pieces typed before the same frame are joined in order. The next frame starts with no text,
    // so a reader that skips a frame loses it.
    input.typeText("Ab");
    input.typeText("c");
    world.frame(kDt);
    EXPECT_EQ(input.typedText(), "Abc");
    world.frame(kDt);
    EXPECT_EQ(input.typedText(), "");
}

TEST_F(InputTest, GyroscopeReadsNothingUntilEnabled) {
    input.setGyroRotationRate({0.1f, 0.2f, 0.3f});
    input.setGyroAttitude(glm::quat(0, 1, 0, 0));
    world.frame(kDt);
    EXPECT_EQ(input.gyroRotationRate(), glm::vec3(0));
    // glm::quat takes w first, so this is the identity, meaning no rotation.
    EXPECT_EQ(input.gyroAttitude(), glm::quat(1, 0, 0, 0));
    // Values set while the gyroscope was off were stored all the same, so enabling it shows them
    // at once, without another frame.
    input.setGyroEnabled(true);
    EXPECT_EQ(input.gyroRotationRate(), glm::vec3(0.1f, 0.2f, 0.3f));
    // Until it is given a value of its own, the unbiased rate repeats the plain one. Setting it
    // later leaves the plain rate as it was.
    EXPECT_EQ(input.gyroRotationRateUnbiased(), glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(input.gyroAttitude(), glm::quat(0, 1, 0, 0));
    input.setGyroRotationRateUnbiased({1, 1, 1});
    world.frame(kDt);
    EXPECT_EQ(input.gyroRotationRate(), glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(input.gyroRotationRateUnbiased(), glm::vec3(1, 1, 1));
}

// While something else holds the screen, the game sees neither touches nor keys; what was down
// is let go once, and input flows again as soon as the hold ends.
TEST_F(InputTest, AHoldDropsInputAndLetsGoOfWhatWasDown) {
    bool holding = false;
    // The hold is a question asked again later, not a fixed state: the lambda captures holding by
    // reference, so changing the variable starts or ends the hold.
    input.holdWhile([&] { return holding; });
    // Finger 1 and Space go down before the hold, so the first step has something to let go of.
    input.injectTouch(1, TouchPhase::Began, {10, 10});
    input.pressKey(Key::Space);
    world.frame(kDt);
    ASSERT_EQ(input.touchCount(), 1);
    ASSERT_TRUE(input.keyHeld(Key::Space));

    struct Step {
        const char* what;
        bool hold;
        std::function<void(Input&)> inject;
        std::vector<TouchPhase> touches; // phases of the fingers after the frame
        bool spaceHeld, spaceUp, enterDown;
        std::string typed;
    };
    const std::vector<Step> steps = {
        {"the hold begins: the finger is cancelled, the key goes up",
         true,
         [](Input& in) {
             // This tap must not show up: the only touch in that frame is finger 1, cancelled.
             // Space reads as released although releaseKey was never called.
             in.tap({50, 50});
         },
         {TouchPhase::Canceled},
         false,
         true,
         false,
         ""},
        {"nothing injected during the hold arrives",
         true,
         [](Input& in) {
             in.tap({60, 60});
             in.tapKey(Key::Enter);
             in.typeText("x");
         },
         {},
         false,
         false,
         false,
         ""},
        {"the hold is over: input flows again",
         false,
         [](Input& in) {
             // Only what is injected after the hold appears. The tap, the Enter and the x from the
             // step before were dropped, not saved up, and Space does not come back as held.
             in.injectTouch(2, TouchPhase::Began, {70, 70});
             in.pressKey(Key::Enter);
             in.typeText("y");
         },
         {TouchPhase::Began},
         false,
         false,
         true,
         "y"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Changed before the injection and the frame, so both happen under the step's own hold
        // state.
        holding = s.hold;
        s.inject(input);
        world.frame(kDt);
        std::vector<TouchPhase> phases;
        for (const Touch& t : input.touches()) phases.push_back(t.phase);
        // Comparing whole lists checks the number of touches too, so an extra finger fails the
        // step.
        EXPECT_EQ(phases, s.touches);
        EXPECT_EQ(input.keyHeld(Key::Space), s.spaceHeld);
        EXPECT_EQ(input.keyUp(Key::Space), s.spaceUp);
        EXPECT_EQ(input.keyDown(Key::Enter), s.enterDown);
        EXPECT_EQ(input.typedText(), s.typed);
    }
}

TEST_F(InputTest, SensorsGoOnDuringAHold) {
    input.holdWhile([] { return true; });
    input.setAcceleration({0.5f, 0, -1});
    world.frame(kDt);
    EXPECT_EQ(input.acceleration(), glm::vec3(0.5f, 0, -1));
}

TEST(KeyNames, RoundTripAndIgnoreCase) {
    // Relies on the key values running from 0 to kKeyCount - 1 without gaps. Each key needs a name
    // that differs from the others by more than case, or the lookup would return the wrong key.
    for (int i = 0; i < kKeyCount; ++i) {
        Key k = static_cast<Key>(i);
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    EXPECT_EQ(keyFromName("Escape"), Key::Escape);
    EXPECT_EQ(keyFromName("SPACE"), Key::Space);
    // A name must match in full: a mere beginning of one, or an empty text, gives no key.
    EXPECT_EQ(keyFromName("escap"), std::nullopt);
    EXPECT_EQ(keyFromName(""), std::nullopt);
}

} // namespace
} // namespace fl
