#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/MobileControls.h"
#include "platform/vehicle/MobileInputMode.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleCamera.h"
#include "tests/platform/vehicle/VehicleFixture.h"

#include <cmath>

namespace fl::test {
namespace {

// The kit's controls canvas as a mission lays it out: a right-handed set of twelve children with
// the driving controls at 2 (accelerate), 3 (handbrake), 4 (brake), 5 and 6 (steer right and
// left) and 11 (the steering wheel), and an empty left-handed set.
class MobileDriving : public VehicleFixture {
  protected:
    MobileDriving() {
        registerUiTypes();
        world.provide<PrefStore>(prefs.get());
        world.provide<MobileInputMode>(&mode);
        world.add(std::make_unique<UiSystem>(world));
        ground();
        vehicle();
        SceneObject& canvas = world.createObject("RCC Canvas");
        controls = &canvas.add<MobileControls>();
        SceneObject& right = world.createObject("Right Hand", &canvas);
        world.createObject("Left Hand", &canvas);
        controls->rightHandControls = right;
        // Left Hand was made second, hence child 1. It has no children to bind, so these tests
        // leave the stored hand unset and work with the right set.
        controls->leftHandControls = canvas.child(1);
        for (int i = 0; i < 12; ++i) {
            SceneObject& c = world.createObject("Control " + std::to_string(i), &right);
            // Buttons stand in a row 150 apart: place 2 spans x 400 to 520 with its centre at
            // (460, 860), place 5 has its centre at (910, 860). The wheel's rect ends at y 600, so
            // no touch falls on both.
            const glm::vec4 rect{100.f + 150 * i, 800, 120, 120};
            if (i == 11)
                c.add<Image>().rect = {100, 300, 300, 300};
            else if (i >= 2 && i <= 6)
                c.add<Button>().rect = rect;
        }
        wheel = &right.child(11).add<SteeringWheel>();
    }
    // Only for places that were given an element, 2 to 6 and 11, because the result of find is
    // used unchecked.
    glm::vec2 centreOf(int child) {
        return controls->rightHandControls->child(child).find<UiElement>()->center();
    }

    std::unique_ptr<PrefStore> prefs = PrefStore::inMemory();
    MobileInputMode mode;
    MobileControls* controls = nullptr;
    SteeringWheel* wheel = nullptr;
};

struct ModeCase {
    const char* name;
    MobileInput mode;
    bool steerRightHeld;
    float wheelDrag; // pixels to the right on the wheel (0: not touched)
    float tiltX;     // sideways acceleration, g
    float steer;     // what the vehicle reads
};

TEST_F(MobileDriving, EachModeSteersFromItsOwnControls) {
    const ModeCase cases[] = {
        {"touch buttons: steer right held", MobileInput::TouchButtons, true, 0, 0, 1},
        {"touch buttons ignore the wheel and the tilt", MobileInput::TouchButtons, false, 90, 0.3f,
         0},
        {"steering wheel: half a drag", MobileInput::SteeringWheel, false, 90, 0, 0.5f},
        {"steering wheel ignores the buttons", MobileInput::SteeringWheel, true, 0, 0, 0},
        {"gyroscope: tilted a quarter g", MobileInput::Gyroscope, false, 0, 0.25f, 0.5f},
        {"gyroscope ignores the buttons", MobileInput::Gyroscope, true, 0, 0, 0},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        mode.setMode(c.mode);
        run(0.05); // the controls show the mode's steering from their next frame
        input->setAcceleration({c.tiltX, 0, -1});
        // Accelerate is held in every case.
        input->injectTouch(1, TouchPhase::Began, centreOf(2));
        if (c.steerRightHeld) input->injectTouch(2, TouchPhase::Began, centreOf(5));
        const glm::vec2 w = centreOf(11);
        if (c.wheelDrag != 0) input->injectTouch(3, TouchPhase::Began, w);
        run(0.1);
        if (c.wheelDrag != 0)
            input->injectTouch(3, TouchPhase::Moved, w + glm::vec2(c.wheelDrag, 0));
        run(0.1);
        EXPECT_FLOAT_EQ(controller->inputs().throttle, 1);
        EXPECT_NEAR(controller->inputs().steer, c.steer, 1e-4f);
        for (int id = 1; id <= 3; ++id) input->injectTouch(id, TouchPhase::Ended, {0, 0});
        run(0.1);
        EXPECT_FLOAT_EQ(controller->inputs().throttle, 0);
    }
}

// How the drawn wheel is turned, clockwise on the screen in degrees, as the painter turns an
// element by its object's roll (the canvas's y points down).
float drawnTurn(const SceneObject& o) {
    const glm::vec3 x = o.rotation() * glm::vec3(1, 0, 0);
    return -glm::degrees(std::atan2(x.y, x.x));
}

TEST_F(MobileDriving, TheWheelTurnsTheWayItIsDraggedAndShowsKeyboardSteering) {
    mode.setMode(MobileInput::SteeringWheel);
    run(0.05);
    const SceneObject& drawn = wheel->object();
    const glm::vec2 c = centreOf(11);
    struct Drag {
        float pixels;
        int sign;
    };
    for (const Drag d : {Drag{90, 1}, Drag{-90, -1}}) {
        SCOPED_TRACE(d.pixels);
        input->injectTouch(3, TouchPhase::Began, c);
        run(0.1);
        input->injectTouch(3, TouchPhase::Moved, c + glm::vec2(d.pixels, 0));
        run(0.1);
        EXPECT_NEAR(drawnTurn(drawn), d.sign * 60.0f, 0.5f) << "half the drag range";
        EXPECT_GT(controller->inputs().steer * d.sign, 0) << "and the vehicle steers that way";
        input->injectTouch(3, TouchPhase::Ended, c);
        run(1.0);
        EXPECT_NEAR(drawnTurn(drawn), 0, 0.5f);
    }
    // Steering by the keyboard turns the drawn wheel with the vehicle's wheels, and the wheel
    // does not feed that back as a steer of its own.
    input->pressKey(Key::Right);
    run(0.5);
    EXPECT_NEAR(drawnTurn(drawn), 120, 1) << "full lock";
    EXPECT_FLOAT_EQ(wheel->value(), 0);
    input->releaseKey(Key::Right);
    input->pressKey(Key::Left);
    run(0.8);
    EXPECT_NEAR(drawnTurn(drawn), -120, 1);
    input->releaseKey(Key::Left);
    run(1.0);
    EXPECT_NEAR(drawnTurn(drawn), 0, 0.5f);
}

TEST_F(MobileDriving, HiddenControlsDriveNothing) {
    mode.setMode(MobileInput::TouchButtons);
    run(0.1);
    controls->object().setActive(false); // as the mission does 0.1 s in
    input->injectTouch(1, TouchPhase::Began, centreOf(2));
    input->pressKey(Key::W);
    run(0.3);
    EXPECT_FLOAT_EQ(controller->inputs().throttle, 0) << "neither the touch nor the key";
    controls->object().setActive(true);
    run(0.1);
    EXPECT_FLOAT_EQ(controller->inputs().throttle, 1) << "the key, once the controls are back";
}

TEST_F(MobileDriving, ThePlayerOnlyDrivesWhileHeHasControl) {
    mode.setMode(MobileInput::TouchButtons);
    // This touch is held to the end of the test, so the throttle has to return with control,
    // without a new press.
    input->injectTouch(1, TouchPhase::Began, centreOf(2));
    run(0.2);
    EXPECT_FLOAT_EQ(controller->inputs().throttle, 1);
    world.callOp(*controller, "SetCanControl", 0);
    run(0.2);
    EXPECT_FLOAT_EQ(controller->inputs().throttle, 0);
    // Losing control does more than zero the throttle: the handbrake goes on too.
    EXPECT_TRUE(controller->inputs().handbrake);
    world.callOp(*controller, "SetCanControl", 1);
    run(0.2);
    EXPECT_FLOAT_EQ(controller->inputs().throttle, 1);
}

struct ViewCase {
    const char* name;
    VehicleCamera::ViewMode mode;
    glm::vec3 pivotLocal;
};

TEST_F(MobileDriving, KitCameraChasesOrLooksDownOnTheVehicle) {
    const ViewCase cases[] = {
        {"chase", VehicleCamera::ViewMode::Chase, {0, 3, -8}},
        {"top-down", VehicleCamera::ViewMode::TopDown, {0, 28, 0}},
    };
    SceneObject& rig = world.createObject("RCC Camera");
    SceneObject& pivot = world.createObject("Pivot", &rig);
    SceneObject& eye = world.createObject("Camera", &pivot);
    auto& cam = rig.add<VehicleCamera>();
    SceneObject& van = *world.findWithTag("Player");
    // Full throttle with some steering, so the camera is tested behind a van that moves and turns.
    pad.setState({0.3f, 1, 0, false});
    run(2);
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        cam.setViewMode(c.mode);
        // Gives the rig time to turn after the vehicle and the view time to settle.
        run(3);
        EXPECT_LT(glm::length(rig.position() - van.position()), 1e-3f);
        EXPECT_EQ(pivot.localPosition(), c.pivotLocal);
        // The camera (child 0 of child 0) looks at the vehicle.
        const glm::vec3 look = glm::normalize(van.position() + glm::vec3(0, 1, 0) - eye.position());
        // A dot product above 0.999 allows about 2.5 degrees between the view direction and a
        // point 1 m above the van's origin.
        EXPECT_GT(glm::dot(eye.forward(), look), 0.999f);
        // The rig has turned after the vehicle.
        EXPECT_GT(glm::dot(rig.forward(), van.forward()), 0.9f);
    }
    // The last case left the top-down view on, so this step leads back to chase.
    world.callOp(cam, "ChangeCamera");
    EXPECT_EQ(cam.viewMode(), VehicleCamera::ViewMode::Chase);
}

TEST_F(MobileDriving, AWallBehindTheVehiclePullsTheChaseCameraInSteadilyAndItEasesBack) {
    SceneObject& rig = world.createObject("RCC Camera");
    SceneObject& pivot = world.createObject("Pivot", &rig);
    world.createObject("Camera", &pivot);
    auto& cam = rig.add<VehicleCamera>();
    cam.distance = 10;
    cam.height = 4;
    SceneObject& van = *world.findWithTag("Player");
    const glm::vec3 look = van.position() + glm::vec3(0, cam.lookHeight, 0);
    auto reach = [&] { return glm::length(pivot.position() - look); };
    run(4); // set after the rig first placed itself: it glides out to the new distance
    const float full = reach();
    EXPECT_NEAR(full, std::sqrt(10.f * 10 + 3 * 3), 0.05f) << "nothing in the way";

    // A wall (or a bus) 5 m behind the vehicle, across the camera's line.
    SceneObject& wall = world.createObject("Wall");
    wall.setPosition({0, 0, -5});
    auto& box = wall.add<BoxCollider>();
    box.size = {12, 12, 0.4f};
    box.center = {0, 6, 0};
    run(1.0);
    const float in = reach();
    EXPECT_LT(in, 5.0f) << "in front of the wall";
    EXPECT_GE(in, cam.minDistance - 1e-3f);
    float lo = in, hi = in;
    for (int i = 0; i < 60; ++i) {
        run(kDt);
        lo = std::min(lo, reach());
        hi = std::max(hi, reach());
    }
    EXPECT_LT(hi - lo, 0.02f) << "no jitter while the wall stays";
    // The vehicle's own body never counts as being in the way.
    EXPECT_GT(in, 3.0f);

    wall.setActive(false);
    float last = reach();
    bool steady = true;
    for (int i = 0; i < 60 * 4; ++i) {
        run(kDt);
        steady = steady && reach() >= last - 1e-4f && reach() - last < 0.3f;
        last = reach();
    }
    EXPECT_TRUE(steady) << "back out without a jump or a swing";
    EXPECT_NEAR(last, full, 0.1f);
}

} // namespace
} // namespace fl::test
