/*
 * Builds small sets of animation states, steps the world frame by frame and reads back transforms,
 * active flags and state names. An animator refers to states, a state to tracks, and a track
 * applies its key curves to one target object. The fixture opens a batch in its constructor, so a
 * test that plays states adds them first, then calls begin to wake the rig, and only then lets
 * time run. The last test gets the same kind of set-up from scene JSON.
 */
#include "platform/anim/Animator.h"
#include "platform/anim/AnimTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/FrameTime.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

namespace fl {
namespace {

using test::kDt;

// All three components must lie within eps. Poses read in mid-movement pass 0.2 instead of the
// default, because whole frames land near a given time and not exactly on it; at 10 units a
// second, 0.2 allows 0.02 s.
bool near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

// A controller on "rig" animating its child "car", with states made in code.
class AnimatorTest : public ::testing::Test {
  protected:
    AnimatorTest() {
        Log::setQuiet(true);
        Log::clear();
        registerAnimTypes();
        // Nothing wakes while the batch is open, so states and default states can still be added
        // to an animator that is already on its object. begin closes the batch.
        world.beginBatch();
        rig = &world.createObject("rig");
        car = &world.createObject("car", rig);
        light = &world.createObject("light", rig);
        data = &world.createObject("data");
        data->setActive(false); // states and tracks need not be live
        animator = &rig->add<Animator>();
    }
    AnimationTrack& track(SceneObject& target) {
        // Every track gets a holder object of its own; what it moves is set by target, not by
        // where it sits in the hierarchy.
        SceneObject& holder = world.createObject("track", data);
        auto& t = holder.add<AnimationTrack>();
        t.target = target;
        return t;
    }
    // A length of 0 leaves the length to the tracks: with driveTrack, whose last key is at 2 s,
    // one second of play is half a pass. The state is also added to the animator, in call order.
    AnimationState& state(const std::string& name, std::vector<AnimationTrack*> tracks,
                          float length = 0, bool loop = false, int layer = 0) {
        SceneObject& holder = world.createObject("state " + name, data);
        auto& s = holder.add<AnimationState>();
        s.stateName = name;
        s.length = length;
        s.loop = loop;
        s.layer = layer;
        for (auto* t : tracks) s.tracks.push_back(Ref<AnimationTrack>(t));
        animator->states.push_back(Ref<AnimationState>(s));
        return s;
    }
    // Ends the set-up batch: the rig wakes, then one frame lets it start.
    void begin() {
        world.endBatch();
        // A frame of zero seconds lets components start without moving any animation on, so tests
        // count their time from 0.
        world.frame(0);
    }
    // Steps whole frames, so it can overshoot by a part of one. The small margin stops a sum of
    // steps that falls just short of the target through rounding from costing an extra frame.
    void run(float seconds) {
        for (float t = 0; t + 1e-6f < seconds; t += kDt) world.frame(kDt);
    }
    // A two-second path: x goes from 0 to 10 in the first second, then z from 0 to 20 in the
    // second. The expected positions in the tests below follow from this.
    AnimationTrack& driveTrack() {
        auto& t = track(*car);
        t.positionTimes = {0, 1, 2};
        t.positions = {{0, 0, 0}, {10, 0, 0}, {10, 0, 20}};
        return t;
    }

    World world;
    // The world owns these objects, so the pointers hold only as long as it does.
    SceneObject* rig = nullptr;
    SceneObject* car = nullptr;
    SceneObject* light = nullptr;
    SceneObject* data = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, CurvesInterpolateBetweenKeysAndHoldOutsideThem) {
    auto& t = track(*car);
    t.positionTimes = {1, 3};
    t.positions = {{0, 0, 0}, {4, 0, 0}};
    t.rotationTimes = {0, 1};
    t.rotations = {{0, 350, 0}, {0, 10, 0}}; // the short way round, through 0
    t.scaleTimes = {0, 2};
    t.scales = {{1, 1, 1}, {3, 3, 3}};
    // Active keys step and do not blend: at 2.0 the 0 from the key at 1.5 still holds, and at
    // exactly 2.5 the new key already counts.
    t.activeTimes = {0, 1.5f, 2.5f};
    t.actives = {1, 0, 1};
    // At 0.5 the position is still before its first key and holds 0, the yaw is halfway from 350
    // to 10 and so at 0, and the scale is a quarter of the way from 1 to 3, which is 1.5. At 2.0
    // the position is halfway between its keys at 1 and 3, so x is 2.
    struct Case {
        float at;
        glm::vec3 position;
        float yaw;
        float scale;
        bool active;
    } cases[] = {
        {0.0f, {0, 0, 0}, 350, 1.0f, true}, {0.5f, {0, 0, 0}, 0, 1.5f, true},
        {2.0f, {2, 0, 0}, 10, 3.0f, false}, {2.5f, {3, 0, 0}, 10, 3.0f, true},
        {9.0f, {4, 0, 0}, 10, 3.0f, true},
    };
    for (const Case& c : cases) {
        // The track is applied directly, with no animator and no frame, so the batch can stay
        // open.
        t.apply(c.at, -1);
        EXPECT_TRUE(near(car->localPosition(), c.position)) << c.at;
        float yaw = car->localEulerAngles().y;
        // Compares angles around the circle, since a yaw near 0 may be read back as nearly 360.
        // For 359.999 against 0, the sum 899.999 leaves 179.999 after the modulo, and taking off
        // 180 gives -0.001.
        EXPECT_NEAR(std::fmod(yaw + 360.f - c.yaw + 180.f, 360.f) - 180.f, 0.f, 0.01f) << c.at;
        EXPECT_NEAR(car->localScale().x, c.scale, 1e-4) << c.at;
        EXPECT_EQ(car->activeSelf(), c.active) << c.at;
    }
    // The latest key over all curves: the position curve ends at 3, the others at 1, 2 and 2.5.
    EXPECT_FLOAT_EQ(t.lastKeyTime(), 3.0f);
}

TEST_F(AnimatorTest, PlayPosesAtOnceAndNormalizedTimePassesOneAfterOnePass) {
    state("Drive", {&driveTrack()});
    begin();
    // Moves the car well off the path, so that finding it at the first key right after play, with
    // no frame between, shows that play itself sets the pose.
    car->setLocalPosition({99, 99, 99});
    animator->play("Drive");
    EXPECT_TRUE(near(car->localPosition(), {0, 0, 0}));
    EXPECT_EQ(animator->currentStateName(), "Drive");
    run(1.0f);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 0.01f);
    EXPECT_TRUE(near(car->localPosition(), {10, 0, 0}, 0.2f));
    // Brings the total to 2.1 s, past the end of the two-second state. The state does not loop and
    // has no next, so it stays current and its time goes on above 1.
    run(1.1f);
    EXPECT_GT(animator->normalizedTime(), 1.0f);
    EXPECT_TRUE(near(car->localPosition(), {10, 0, 20})); // the last pose holds
    EXPECT_EQ(animator->normalizedTime(1), 0.0f);         // nothing plays on layer 1
}

TEST_F(AnimatorTest, UnknownStateIsTheEnginesErrorAndChangesNothing) {
    state("Drive", {&driveTrack()});
    begin();
    animator->play("Drive");
    run(0.5f);
    // Goes through callOp so that the failure ends up as a line in the log, where the text can be
    // checked, instead of as an exception in the test.
    world.callOp(*animator, "Play", std::string("Fly"));
    EXPECT_TRUE(Log::contains("error: Animator.Play: the animation controller on \"rig\" has "
                              "no state \"Fly\""));
    EXPECT_EQ(animator->currentStateName(), "Drive");
    // 0.5 s of 2 s: the failed call neither restarted nor stopped the state that was playing.
    EXPECT_NEAR(animator->normalizedTime(), 0.25f, 0.01f);
}

TEST_F(AnimatorTest, LoopingStateWrapsItsPoseWhileItsTimeRunsOn) {
    state("Spin", {&driveTrack()}, 2, true);
    begin();
    animator->play("Spin");
    run(2.5f);
    // 2.5 s over a length of 2 is 1.25 passes. The pose wraps to 0.5 s into the path, where x is
    // 5.
    EXPECT_NEAR(animator->normalizedTime(), 1.25f, 0.02f);
    EXPECT_TRUE(near(car->localPosition(), {5, 0, 0}, 0.2f));
}

TEST_F(AnimatorTest, StateHandsOverToNextWithTheTimeLeftOver) {
    auto& drive = state("Drive", {&driveTrack()});
    auto& blink = track(*light);
    blink.activeTimes = {0, 0.5f};
    blink.actives = {0, 1};
    state("Arrive", {&blink}, 1);
    // The following state is given by its name, not by a reference.
    drive.next = "Arrive";
    begin();
    animator->play("Drive");
    // Drive uses up 2 s and the remaining 0.25 s counts for Arrive, which at length 1 gives 0.25.
    // If the rest were dropped, Arrive would stand near 0.
    run(2.25f);
    EXPECT_EQ(animator->currentStateName(), "Arrive");
    EXPECT_NEAR(animator->normalizedTime(), 0.25f, 0.02f);
    // Arrive is at 0.25 s, before its key at 0.5 switches the light on. The next half second takes
    // it to 0.75.
    EXPECT_FALSE(light->activeSelf());
    run(0.5f);
    EXPECT_TRUE(light->activeSelf());
    EXPECT_TRUE(near(car->localPosition(), {10, 0, 20})); // the car stays where Drive left it
}

TEST_F(AnimatorTest, TriggerWaitsForAStateThatTakesItAndIsUsedOnce) {
    auto& idle = state("Idle", {}, 1, true);
    auto& walk = state("Walk", {&driveTrack()});
    state("Spray", {}, 1, true);
    // The two lists belong together by index: the trigger at position 0 leads to the target at
    // position 0.
    walk.triggers = {"nextanim"};
    walk.triggerTargets = {"Spray"};
    (void)idle;
    begin();
    animator->play("Idle");
    animator->SetTrigger("nextanim");
    run(0.5f);
    EXPECT_EQ(animator->currentStateName(), "Idle"); // Idle has no transition on it
    EXPECT_TRUE(animator->triggerSet("nextanim"));
    animator->play("Walk");
    // play alone does not use the trigger; the transition is taken in the frame that follows.
    world.frame(kDt);
    EXPECT_EQ(animator->currentStateName(), "Spray");
    EXPECT_FALSE(animator->triggerSet("nextanim"));
    animator->play("Walk");
    world.frame(kDt);
    EXPECT_EQ(animator->currentStateName(), "Walk"); // used up

    animator->SetTrigger("nextanim");
    animator->ResetTrigger("nextanim");
    world.frame(kDt);
    EXPECT_EQ(animator->currentStateName(), "Walk");
}

TEST_F(AnimatorTest, DisabledControllerKeepsItsLastPoseAndEnablingStartsTheDefaultAgain) {
    state("Drive", {&driveTrack()});
    animator->defaultStates = {"Drive"};
    begin();
    EXPECT_EQ(animator->currentStateName(), "Drive");
    run(1.0f);
    glm::vec3 held = car->localPosition();
    // A disabled animator does not advance, so the second that runs next leaves it at 0.5 and the
    // car where it was.
    animator->setEnabled(false);
    run(1.0f);
    EXPECT_TRUE(near(car->localPosition(), held));
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 0.01f);
    // No frame follows before the checks: enabling itself starts the default state from 0 and sets
    // its first pose.
    animator->setEnabled(true);
    EXPECT_NEAR(animator->normalizedTime(), 0.0f, 1e-6);
    EXPECT_TRUE(near(car->localPosition(), {0, 0, 0}));
}

TEST_F(AnimatorTest, ScaledAndUnscaledTime) {
    state("Drive", {&driveTrack()});
    begin();
    for (bool unscaled : {false, true}) {
        animator->unscaledTime = unscaled;
        // Playing the state that is already current restarts it. Without that, the second pass
        // would begin at 0.25 and end near 0.75 instead of 0.5.
        animator->play("Drive");
        world.setTimeScale(0.5f);
        run(1.0f);
        // At half speed one second of frames is 0.5 s of scaled time, a quarter of the two-second
        // state; unscaled it is the full second, which is half.
        EXPECT_NEAR(animator->normalizedTime(), unscaled ? 0.5f : 0.25f, 0.01f) << unscaled;
        world.setTimeScale(1);
    }
}

TEST_F(AnimatorTest, LayersRunSideBySide) {
    state("Drive", {&driveTrack()});
    auto& blink = track(*light);
    blink.activeTimes = {0, 0.25f};
    blink.actives = {1, 0};
    // Blink goes on layer 1, so playing it does not replace Drive on layer 0. It loops every 0.5
    // s, so one second gives two passes.
    state("Blink", {&blink}, 0.5f, true, 1);
    begin();
    animator->play("Drive");
    animator->play("Blink");
    run(1.0f);
    EXPECT_NEAR(animator->normalizedTime(0), 0.5f, 0.01f);
    EXPECT_NEAR(animator->normalizedTime(1), 2.0f, 0.05f);
    EXPECT_EQ(animator->currentStateName(0), "Drive");
    EXPECT_EQ(animator->currentStateName(1), "Blink");
}

TEST_F(AnimatorTest, GameCodeMaySwitchAnAnimatedObjectBetweenKeys) {
    auto& blink = track(*light);
    blink.activeTimes = {0, 1};
    blink.actives = {1, 0};
    state("Show", {&blink}, 2);
    begin();
    animator->play("Show");
    run(0.2f);
    light->setActive(false); // the game hides it; the curve does not fight back
    // Stops at about 0.5 s, between the keys at 0 and 1. An active key is applied when time passes
    // it and not again in every later frame, so the light stays hidden.
    run(0.3f);
    EXPECT_FALSE(light->activeSelf());
    light->setActive(true);
    run(0.6f); // the key at 1 s switches it off
    EXPECT_FALSE(light->activeSelf());
}

TEST_F(AnimatorTest, BrokenTrackIsReportedOnceAndLeftOutWhileTheOthersPlay) {
    auto& broken = track(*light);
    broken.positionTimes = {0, 1};
    // One value for two key times. The whole track is left out, not just the unmatched key, so the
    // light must stay at the origin and never reach (1, 1, 1).
    broken.positions = {{1, 1, 1}};
    auto& noTarget = track(*light);
    noTarget.target = nullptr;
    state("Drive", {&broken, &driveTrack(), &noTarget}, 2);
    begin();
    animator->play("Drive");
    // Played twice on purpose, so that a report made on each play would be counted as two.
    animator->play("Drive");
    run(1.0f);
    EXPECT_TRUE(near(car->localPosition(), {10, 0, 0}, 0.2f));
    EXPECT_TRUE(near(light->localPosition(), {0, 0, 0}));
    int reports = 0, missing = 0;
    // The numbers in the messages are positions in the state's track list: 0 is the mismatched
    // track, 1 the working one and 2 the one without a target.
    for (auto& line : Log::lines()) {
        if (line.find("track 0 left out: positions: 2 key times for 1 values") != std::string::npos)
            ++reports;
        if (line.find("track 2 left out: no target object") != std::string::npos) ++missing;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(missing, 1);
}

// States and tracks come from scene data like any other component.
TEST(AnimatorScene, StatesAreDefinedInTheSceneFile) {
    Log::setQuiet(true);
    Log::clear();
    registerAnimTypes();
    ComponentCatalog catalog;
    std::string error;
    // References are ids and may point forwards: the rig names "showState" before that object
    // appears, so they cannot be resolved until all the objects are known.
    auto file = SceneFile::parse(R"({"scene": "Anim", "objects": [
      {"id": "rig", "components": [{"type": "Animator", "fields": {
         "states": ["showState"], "defaultStates": ["Show Car"]}}]},
      {"id": "car", "parent": "rig", "active": false},
      {"id": "anim", "active": false},
      {"id": "showState", "parent": "anim", "components": [{"type": "AnimationState", "fields": {
         "stateName": "Show Car", "length": 2, "tracks": ["carTrack"]}}]},
      {"id": "carTrack", "parent": "anim", "components": [{"type": "AnimationTrack", "fields": {
         "target": "car", "activeTimes": [0, 0.5], "actives": [0, 1],
         "positionTimes": [0, 2], "positions": [[0, 0, -8], [0, 0, 0]]}}]}]})",
                                 "anim.json", catalog, error);
    ASSERT_TRUE(file) << error;
    World world;
    auto objects = SceneBuilder::load(world, *file);
    // The objects come back in file order, so index 0 is the rig and index 1 the car.
    SceneObject& car = *objects[1];
    auto& animator = objects[0]->get<Animator>();
    world.frame(0);
    EXPECT_EQ(animator.currentStateName(), "Show Car");
    EXPECT_FALSE(car.activeSelf());
    // About one second: past the key at 0.5 that switches the car on, and halfway through the
    // two-second move from z -8 to 0, so z is near -4.
    for (int i = 0; i < 60; ++i) world.frame(kDt);
    EXPECT_TRUE(car.activeSelf());
    EXPECT_TRUE(near(car.localPosition(), {0, 0, -4}, 0.2f));
    EXPECT_FALSE(test::loggedError());
}

} // namespace
} // namespace fl
