// The kit's on-screen controls: which set the stored hand picks, the rebind, and the brake's
// place in touch-button mode.
#include "platform/vehicle/MobileControls.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/vehicle/MobileInputMode.h"
#include "platform/vehicle/VehicleTypes.h"
#include "tests/support/FrameTime.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

using test::kDt;

// A canvas with the kit's controls and two sets of `children` controls each ("R0".., "L0"..),
// each control at x = 100 × its place.
class MobileControlsTest : public ::testing::Test {
  protected:
    // The world is handed raw pointers to the store and the kit, so the fixture keeps owning both.
    // Clearing the log first means a later Log::contains can only match lines written by the
    // running test.
    MobileControlsTest() {
        registerVehicleTypes();
        Log::setQuiet(true);
        Log::clear();
        world.provide<PrefStore>(prefs.get());
        world.provide<MobileInputMode>(&kit);
    }
    // Twelve children is the smallest set that binds fully, since the steering wheel sits at place
    // 11; a smaller count makes a set that cannot be bound. The world owns what is built, so the
    // returned reference lasts only until the canvas is destroyed.
    MobileControls& build(int rightChildren = 12, int leftChildren = 12) {
        // The batch closes only after both sets and both touch places are assigned, and the frame
        // that runs onStart follows it, so the first binding finds every field filled.
        world.beginBatch();
        SceneObject& canvas = world.createObject("Canvas");
        SceneObject& right = world.createObject("Right", &canvas);
        SceneObject& left = world.createObject("Left", &canvas);
        for (int i = 0; i < rightChildren; ++i)
            world.createObject("R" + std::to_string(i), &right).setLocalPosition({100 * i, 0, 0});
        for (int i = 0; i < leftChildren; ++i)
            world.createObject("L" + std::to_string(i), &left).setLocalPosition({100 * i, 0, 0});
        MobileControls& c = canvas.add<MobileControls>();
        c.rightHandControls = right;
        c.leftHandControls = left;
        c.touchBrakeRight = {1500, 50, 0};
        c.touchBrakeLeft = {300, 50, 0};
        world.endBatch();
        world.frame(kDt); // onStart
        return c;
    }
    // Names come out in the order of places 2, 3, 4, 5, 6 and 11, so index 0 is accelerate and
    // index 5 the steering wheel. A dead reference gives "-", which shows up as a mismatch instead
    // of being dereferenced.
    static std::vector<std::string> bound(const MobileControls& c) {
        std::vector<std::string> out;
        for (const Ref<SceneObject>* r :
             {&c.accelerateControl, &c.handbrakeControl, &c.brakeControl, &c.steerRightControl,
              &c.steerLeftControl, &c.steeringWheelControl})
            out.push_back(r->alive() ? (*r)->name() : "-");
        return out;
    }

    // Declared before the world, and so destroyed after it: the pointers the world was given stay
    // valid while it is torn down.
    std::unique_ptr<PrefStore> prefs = PrefStore::inMemory();
    MobileInputMode kit;
    World world;
};

// Only a stored 1 picks the left set. An absent key and an out-of-range 7 both fall back to the
// right.
TEST_F(MobileControlsTest, StartShowsTheStoredHandsSetAndBindsItsControls) {
    struct Case {
        int hand; // -1: absent
        const char* set;
        std::vector<std::string> controls;
    } cases[] = {{-1, "Right", {"R2", "R3", "R4", "R5", "R6", "R11"}},
                 {0, "Right", {"R2", "R3", "R4", "R5", "R6", "R11"}},
                 {1, "Left", {"L2", "L3", "L4", "L5", "L6", "L11"}},
                 {7, "Right", {"R2", "R3", "R4", "R5", "R6", "R11"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        // A new store keeps one case's key from reaching the next. The assignment frees the old
        // store, so the world must be given the new pointer before anything reads preferences.
        prefs = PrefStore::inMemory();
        world.provide<PrefStore>(prefs.get());
        if (c.hand >= 0) prefs->setInt("ControlLeftRight", c.hand);
        MobileControls& m = build();
        EXPECT_EQ(bound(m), c.controls);
        // For the stored 7 this expects 0: the hand reported is the one in use, not the raw
        // number.
        EXPECT_EQ(m.boundHand(), c.set[0] == 'L' ? 1 : 0);
        const bool left = c.set[0] == 'L';
        EXPECT_EQ(m.leftHandControls->activeSelf(), left);
        EXPECT_EQ(m.rightHandControls->activeSelf(), !left);
        // The old controls go before the next pass frees the store they were built with.
        world.destroy(m.object());
        world.frame(kDt);
    }
}

TEST_F(MobileControlsTest, RebindFollowsTheKeyAndASetWithoutAPlaceKeepsTheOldBinding) {
    MobileControls& m = build(12, 11); // the left set lacks its steering wheel (place 11)
    prefs->setInt("ControlLeftRight", 1);
    EXPECT_THROW(m.rebind(), EngineError);
    // L2 to L6 do exist and only place 11 is missing, yet accelerate is still R2: a failed rebind
    // must not leave controls of both hands mixed.
    EXPECT_EQ(bound(m)[0], "R2");
    EXPECT_EQ(m.boundHand(), 0);
    // Called by name, the same failure is logged instead of thrown, and the result is still true,
    // so true does not mean that the rebind succeeded.
    EXPECT_TRUE(world.callOp(m, "rebind")); // as a control or a delayed call would
    EXPECT_TRUE(Log::contains("error: MobileControls.rebind: object \"Left\" has no child 11"));
    EXPECT_EQ(bound(m)[5], "R11");
}

TEST_F(MobileControlsTest, TheBrakeTakesTheTouchPlaceOfItsHandWhileTouchButtonsAreOn) {
    MobileControls& m = build();
    SceneObject& rightBrake = m.rightHandControls->child(MobileControls::kBrake);
    SceneObject& leftBrake = m.leftHandControls->child(MobileControls::kBrake);
    // The brake is at place 4, hence 100 × 4 = 400.
    EXPECT_EQ(rightBrake.localPosition(), glm::vec3(400, 0, 0));
    kit.setMode(MobileInput::TouchButtons); // set elsewhere: the controls see it next frame
    world.frame(kDt);
    EXPECT_EQ(rightBrake.localPosition(), glm::vec3(1500, 50, 0));
    prefs->setInt("ControlLeftRight", 1);
    // No frame runs before the next check, so the rebind itself has to move the newly bound brake.
    m.rebind();
    EXPECT_EQ(leftBrake.localPosition(), glm::vec3(300, 50, 0));
    kit.setMode(MobileInput::Gyroscope);
    world.frame(kDt);
    EXPECT_EQ(leftBrake.localPosition(), glm::vec3(400, 0, 0)) << "back where the scene put it";
    // Switched while the controls are off screen: they catch up when they come back.
    m.object().setActive(false);
    kit.setMode(MobileInput::TouchButtons);
    world.frame(kDt);
    EXPECT_EQ(leftBrake.localPosition(), glm::vec3(400, 0, 0));
    // Again no frame follows: becoming active is what applies the mode missed while hidden.
    m.object().setActive(true);
    EXPECT_EQ(leftBrake.localPosition(), glm::vec3(300, 50, 0));
}

// Touch buttons come first and last, so the steer buttons are also checked coming back after being
// hidden, and the left set is then bound in that mode.
TEST_F(MobileControlsTest, OnlyTheModesSteeringIsOnScreen) {
    struct Case {
        MobileInput mode;
        bool buttons, wheel;
    } cases[] = {{MobileInput::TouchButtons, true, false},
                 {MobileInput::SteeringWheel, false, true},
                 {MobileInput::Gyroscope, false, false},
                 {MobileInput::TouchButtons, true, false}};
    MobileControls& m = build();
    for (const Case& c : cases) {
        SCOPED_TRACE(mobileInputName(c.mode));
        kit.setMode(c.mode);
        world.frame(kDt);
        EXPECT_EQ(m.steerLeftControl->activeSelf(), c.buttons);
        EXPECT_EQ(m.steerRightControl->activeSelf(), c.buttons);
        EXPECT_EQ(m.steeringWheelControl->activeSelf(), c.wheel);
        // The pedals stay whatever the steering.
        EXPECT_TRUE(m.accelerateControl->activeSelf());
        EXPECT_TRUE(m.brakeControl->activeSelf());
        EXPECT_TRUE(m.handbrakeControl->activeSelf());
    }
    // The other hand's set follows the mode once it is bound.
    prefs->setInt("ControlLeftRight", 1);
    m.rebind();
    EXPECT_TRUE(m.leftHandControls->child(MobileControls::kSteerLeft).activeSelf());
    EXPECT_FALSE(m.leftHandControls->child(MobileControls::kSteeringWheel).activeSelf());
}

} // namespace
} // namespace fl
