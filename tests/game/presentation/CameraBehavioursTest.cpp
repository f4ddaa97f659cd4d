/*
 * Steps the camera scripts through a small world, one fixed frame at a time, and compares
 * positions, angles and fields of view with values worked out from the easing formulas. Touches,
 * keys and gyro rates are fed to the Input before the frame that should react to them, and the
 * result is read straight after it. Most scripts share the fixture's camera, so a test that puts
 * several on it has to switch the earlier ones off.
 */
#include "game/presentation/CamRotate.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/CameraTypes.h"
#include "game/presentation/CutSceneOrbitCam.h"
#include "game/presentation/GamPlayCamRotate.h"
#include "game/presentation/MenuCamRotate.h"
#include "game/presentation/SmoothFollowCamera.h"
#include "game/presentation/newcamrotate.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/vehicle/Camera.h"
#include "platform/vehicle/VehicleTypes.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/FrameTime.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace fl {
namespace {

using test::kDt;

// A world with input, a main camera and a subject to orbit at the origin.
class Cameras : public ::testing::Test {
  protected:
    // The log is emptied so that loggedError sees only this test's lines. The camera's place, 2 up
    // and 10 back, is sqrt(104) from the subject and gives a bearing of 180 degrees, right at the
    // seam where atan2 jumps to -180.
    Cameras() {
        registerVehicleTypes();
        registerCameraTypes();
        Log::setQuiet(true);
        Log::clear();
        input = &world.add(std::make_unique<Input>());
        SceneObject& c = world.createObject("Main Camera");
        c.setTag("MainCamera");
        c.setPosition({0, 2, -10});
        cam = &c.add<Camera>();
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    // The camera's angle about the subject at the origin, degrees.
    float bearing() const {
        const glm::vec3 p = cam->object().position();
        return glm::degrees(std::atan2(p.x, p.z));
    }

    World world;
    Input* input = nullptr;
    Camera* cam = nullptr;
    // Must stay below world, since its initializer already uses it. It runs before the
    // constructor's body, so the subject exists before the main camera.
    SceneObject& subject = world.createObject("Subject");
};

struct TouchCase {
    const char* name;
    int fingers;   // 0, 1 or 2
    float dragX;   // the one finger's move in the tested frame (0: it rests)
    float wantX;   // x after the frame, starting from 3
    float wantFov; // the main camera's field of view after it, starting from 55
};

TEST_F(Cameras, CamRotateFollowsOneMovingFingerAndDriftsOtherwise) {
    // At 60 frames a second ease is 0.05 and fovEase 1/60. The 30-pixel drag thus takes x from 3
    // to 3 + 7 * 0.05 = 3.35 and the view from 55 to about 54.92; with no finger x falls to 2.855.
    const float ease = 3 * kDt, fovEase = kDt;
    const TouchCase cases[] = {
        // A resting finger: the orbit keeps its step and the view stays.
        {"resting finger", 1, 0, 3, 55},
        // 30 pixels in a frame count as 2: x eases toward 10 degrees a frame, the view to 50.
        {"30-pixel drag", 1, 30, 3 + (10 - 3) * ease, 55 + (50 - 55) * fovEase},
        {"drag to the left", 1, -30, 3 + (-10 - 3) * ease, 55 + (50 - 55) * fovEase},
        // Two fingers are as none: a slow drift and the view back toward 60.
        {"two fingers", 2, 0, 3 + (0.1f - 3) * ease, 55 + (60 - 55) * fovEase},
        {"no finger", 0, 0, 3 + (0.1f - 3) * ease, 55 + (60 - 55) * fovEase},
    };
    int id = 1;
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = cam->object();
        auto& rot = o.add<CamRotate>();
        rot.vehicleRoot = subject;
        for (int f = 0; f < c.fingers; ++f)
            input->injectTouch(id + f, TouchPhase::Began, {900 + 100.f * f, 500});
        frames(2); // the fingers are down and resting
        // Set only now, so that the easing of the two frames before does not count and the tested
        // frame starts from exactly 3 and 55.
        rot.x = 3;
        cam->fieldOfView = 55;
        const float before = bearing();
        if (c.dragX != 0) input->injectTouch(id, TouchPhase::Moved, {900 + c.dragX, 500});
        frames(1);
        EXPECT_NEAR(rot.x, c.wantX, 1e-4f);
        EXPECT_NEAR(cam->fieldOfView, c.wantFov, 1e-4f);
        // The camera turned about the subject by the new step.
        float turned = bearing() - before;
        // Brings the difference back across the seam: from 179 to -178 reads as -357, and adding
        // 360 gives the real turn of 3.
        if (turned > 180) turned -= 360;
        if (turned < -180) turned += 360;
        EXPECT_NEAR(turned, c.wantX, 1e-2f);
        for (int f = 0; f < c.fingers; ++f)
            input->injectTouch(id + f, TouchPhase::Ended, {900, 500});
        // The next case gets finger ids that no earlier touch has used.
        id += 4;
        // Each case adds another CamRotate to the same camera. Left enabled, this one would go on
        // turning it and changing the view during the next case.
        rot.setEnabled(false);
        frames(2);
    }
}

TEST_F(Cameras, CamRotateWidensAViewOutsideItsRangeBeforeZooming) {
    auto& rot = cam->object().add<CamRotate>();
    rot.vehicleRoot = subject;
    input->injectTouch(1, TouchPhase::Began, {500, 500});
    frames(1);
    cam->fieldOfView = 80;
    input->injectTouch(1, TouchPhase::Moved, {510, 500});
    frames(1);
    // The view is first brought to 60 and then eased, giving about 59.83. Easing straight from 80
    // would give 79.5.
    EXPECT_NEAR(cam->fieldOfView, 60 + (50 - 60) * kDt, 1e-4f);
}

TEST_F(Cameras, AutomaticOrbitsSettleAtTheirStep) {
    SceneObject& player = world.createObject("Player");
    player.setTag("Player");
    // The other camera stands at (0, 2, -10) from the player, the same offset as the main camera
    // has from the subject, hence the same sqrt(104) for both.
    player.setPosition({5, 0, 5});
    auto& menu = cam->object().add<MenuCamRotate>();
    menu.vehicleRoot = subject;
    SceneObject& other = world.createObject("Other Camera");
    other.setPosition({5, 2, -5});
    auto& game = other.add<GamPlayCamRotate>();
    // Ten seconds, long enough for the step to ease in to within the tolerance.
    frames(600);
    EXPECT_NEAR(menu.x, 0.05f, 1e-5f);
    EXPECT_NEAR(game.x, 0.05f, 1e-5f);
    // The test never sets this vehicleRoot: the script has to find the tagged player itself.
    EXPECT_EQ(game.vehicleRoot.tryGet(), &player);
    // Each keeps its distance to its own subject.
    EXPECT_NEAR(glm::length(cam->object().position() - subject.position()), std::sqrt(104.0f),
                1e-3f);
    EXPECT_NEAR(glm::length(other.position() - player.position()), std::sqrt(104.0f), 1e-3f);
}

TEST_F(Cameras, GamePlayOrbitWithoutAVehicleStaysPut) {
    auto& game = cam->object().add<GamPlayCamRotate>();
    const glm::vec3 before = cam->object().position();
    frames(30);
    EXPECT_EQ(cam->object().position(), before);
    // The step goes on easing without a vehicle; only the camera's pose is left alone.
    EXPECT_GT(game.x, 0);
    EXPECT_FALSE(test::loggedError());
}

struct YawCase {
    const char* name;
    float target, camera; // yaw angles, degrees
    float step;           // the signed turn the first frame asks for (before damping)
};

TEST_F(Cameras, SmoothFollowTurnsTheShortWayRound) {
    const YawCase cases[] = {
        {"350 from 10 turns through 0", 350, 10, -20},
        {"10 from 350 turns through 0", 10, 350, 20},
        {"90 from 0", 90, 0, 90},
        {"270 from 0 goes left", 270, 0, -90},
    };
    for (const YawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case, so that there is just one player to find and no camera left from
        // the case before.
        World w;
        SceneObject& player = w.createObject("Player");
        player.setTag("Player");
        player.setEulerAngles({0, c.target, 0});
        SceneObject& camObj = w.createObject("Chase");
        camObj.setEulerAngles({0, c.camera, 0});
        auto& follow = camObj.add<SmoothFollowCamera>();
        w.frame(kDt);
        // One frame covers 3 * kDt = 0.05 of the turn: from 10 toward 350 that is 10 - 20 * 0.05 =
        // 9. Going the long way round would give 27.
        const float want = c.camera + c.step * 3 * kDt;
        float yaw = camObj.eulerAngles().y;
        float diff = yaw - want;
        // Drops whole turns, since the yaw may be reported as 355.5 where want is -4.5.
        diff -= 360 * std::round(diff / 360);
        EXPECT_NEAR(diff, 0, 1e-3f);
        EXPECT_EQ(follow.target.tryGet(), &player);
        // Behind the vehicle along that yaw, at its height + 1.5 eased from 0, looking at it.
        const glm::vec3 p = camObj.position();
        EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z)), 6, 1e-3f);
        EXPECT_NEAR(p.y, 1.5f * 2 * kDt, 1e-4f);
        const glm::vec3 look = glm::normalize(player.position() - p);
        EXPECT_GT(glm::dot(camObj.forward(), look), 0.9999f);
    }
}

TEST_F(Cameras, SmoothFollowWithoutAVehicleDoesNothing) {
    SceneObject& c = cam->object();
    auto& follow = c.add<SmoothFollowCamera>();
    const glm::vec3 before = c.position();
    frames(10);
    EXPECT_EQ(c.position(), before);
    EXPECT_FALSE(follow.target.alive());
    // A missing vehicle is a normal state here, not an error to log.
    EXPECT_FALSE(test::loggedError());
}

TEST_F(Cameras, ShakeLastsExactlyFiveFramesThenKeepsItsLastPose) {
    SceneObject& c = cam->object();
    const glm::vec3 home = c.position();
    auto& shake = c.add<CameraShake>();
    std::vector<glm::vec3> poses;
    std::vector<float> intensities;
    for (int i = 0; i < 8; ++i) {
        frames(1);
        poses.push_back(c.position());
        intensities.push_back(shake.ShakeIntensity);
    }
    int moved = 0;
    for (int i = 0; i < 8; ++i) {
        // A frame counts as shaken when its pose differs from the one before; the first is
        // compared with the home pose.
        const glm::vec3 prev = i == 0 ? home : poses[static_cast<size_t>(i - 1)];
        if (poses[static_cast<size_t>(i)] != prev) ++moved;
        // The offset is measured from home, not from the previous pose, so the shakes must not add
        // up to a drift.
        EXPECT_LE(glm::length(poses[static_cast<size_t>(i)] - home), 0.1f + 1e-6f);
    }
    EXPECT_EQ(moved, 5);
    EXPECT_EQ(poses[4], poses[7]); // the last shaken pose stays
    EXPECT_NE(poses[4], home);
    // The intensity runs out in the fifth frame and is still above zero after the fourth, which
    // fixes the length at five from both sides.
    EXPECT_LE(intensities[4], 0.0f);
    EXPECT_GT(intensities[3], 0.0f);
    EXPECT_FALSE(shake.Shaking);
    // A new shake starts from the shaken pose.
    world.callOp(shake, "DoShake");
    EXPECT_TRUE(shake.Shaking);
    // Taken at the call, before any frame runs.
    EXPECT_EQ(shake.OriginalPos, poses[7]);
    frames(6);
    EXPECT_FALSE(shake.Shaking);
}

TEST_F(Cameras, CutsceneOrbitTurnsAboutTheJigUnlessEIsHeld) {
    struct Case {
        const char* name;
        float speed;
        bool holdE;
        float turn; // degrees of bearing after one second
    } cases[] = {
        {"speed 0 never moves", 0, false, 0},
        {"speed 0 with E never moves", 0, true, 0},
        {"30 per second about the downward axis", 30, false, -30},
        {"E holds it still", 30, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = world.createObject("Cutscene Camera");
        o.setPose({3, 4, -8}, quatFromEuler({10, 20, 0}));
        const glm::vec3 startPos = o.position();
        const glm::quat startRot = o.rotation();
        auto& orbit = o.add<CutSceneOrbitCam>();
        // The jig stands at the origin, so the bearing can be taken from the camera's position
        // alone.
        orbit.cameraJig = subject;
        orbit.rotateSpeed = c.speed;
        if (c.holdE) input->pressKey(Key::E);
        frames(60);
        if (c.holdE) input->releaseKey(Key::E);
        const float b0 = glm::degrees(std::atan2(startPos.x, startPos.z));
        const glm::vec3 p = o.position();
        float turned = glm::degrees(std::atan2(p.x, p.z)) - b0;
        turned -= 360 * std::round(turned / 360);
        EXPECT_NEAR(turned, c.turn, 0.05f);
        if (c.speed == 0) {
            // The bits are compared because == treats 0 and -0 as equal. At speed 0 the position
            // must not even pass through a rotation that rounds it.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(std::bit_cast<uint32_t>(p[k]), std::bit_cast<uint32_t>(startPos[k]));
            EXPECT_EQ(o.rotation(), startRot);
        }
        world.destroy(o);
        frames(2);
    }
}

TEST_F(Cameras, GyroTurnsTheObjectAboutItsOwnAxes) {
    SceneObject& o = world.createObject("Gyro Camera");
    o.add<newcamrotate>();
    input->setGyroRotationRateUnbiased({0, 2, 0});
    frames(1);
    EXPECT_TRUE(input->gyroEnabled());
    EXPECT_TRUE(input->compensateSensors());
    // 2 about y each physics step, mirrored: after a second, 50 steps, the yaw is -100 (260).
    frames(59);
    const float yaw = o.localEulerAngles().y;
    // 50 steps of 2 degrees make 100, and the angle is read as 260 rather than -100. One physics
    // step too many or too few would be off by 2 degrees, far beyond the tolerance.
    EXPECT_NEAR(yaw, 360 - 2 * 50, 1e-2f);
}

} // namespace
} // namespace fl
