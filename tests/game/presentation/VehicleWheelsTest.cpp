#include "game/presentation/VehicleWheels.h"
#include "game/presentation/VehicleHelperTypes.h"
#include "platform/render/MeshRenderer.h"
#include "tests/platform/vehicle/VehicleFixture.h"

#include <cmath>

namespace fl {
namespace {

class Wheels : public test::VehicleFixture {
  protected:
    Wheels() { registerVehicleHelperTypes(); }

    // The van with the model on itself and on a child, and the wheels' presenter.
    void build() {
        ground();
        SceneObject& v = vehicle();
        body = &v.add<MeshRenderer>();
        body->mesh = "model:vehicle_01.gltf";
        SceneObject& cab = world.createObject("Cab", &v);
        cab.setLocalPosition({0, 1, 1});
        cabin = &cab.add<MeshRenderer>();
        wheels = &v.add<VehicleWheels>();
        world.setWindowed(true);
    }

    MeshRenderer* body = nullptr;
    MeshRenderer* cabin = nullptr;
    VehicleWheels* wheels = nullptr;
};

// The wheels roll by the distance driven (the controller's speed after the frame's physics, over
// the frame's scaled time) and the front ones take the steering angle, frame by frame; a pause
// stands them still.
TEST_F(Wheels, RollByTheDistanceDrivenAndSteerWithTheController) {
    const struct {
        const char* name;
        Gamepad::State input;
        float timeScale;
        int sign; // of the roll at the end
    } cases[] = {
        {"forward, steering right", {0.6f, 1, 0, false}, 1, +1},
        {"slow motion", {-0.5f, 1, 0, false}, 0.5f, +1},
        {"reversing", {0, 0, 1, false}, 1, -1},
        {"paused", {1, 1, 0, false}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.replaceScene("wheels", [&] { build(); });
        world.frame(kDt);
        world.setTimeScale(c.timeScale);
        pad.setState(c.input);
        double expected = 0; // unwrapped
        float steered = 0;
        for (int i = 0; i < 150; ++i) {
            world.frame(kDt);
            expected += controller->speed() / 3.6 * world.time().deltaTime /
                        controller->wheelRadius * 57.2958;
            ASSERT_NEAR(body->wheelSpin, std::fmod(expected, 360.0), 1e-2) << "frame " << i;
            ASSERT_EQ(cabin->wheelSpin, body->wheelSpin);
            ASSERT_EQ(body->wheelSteer, controller->steerAngle());
            ASSERT_EQ(cabin->wheelSteer, controller->steerAngle());
            steered = std::max(steered, std::abs(body->wheelSteer));
        }
        EXPECT_LT(std::abs(body->wheelSpin), 360.f);
        if (c.sign == 0) {
            EXPECT_EQ(expected, 0);
        } else {
            EXPECT_GT(expected * c.sign, 360) << "more than a turn";
        }
        EXPECT_EQ(steered > 1, c.input.steer != 0 && c.timeScale > 0) << steered;
        world.setTimeScale(1);
        pad.release();
    }
}

// In frames that are not drawn (headless, or a window catching up with the clock) the wheels
// keep rolling but nothing is posed; the next drawn frame shows the whole roll.
TEST_F(Wheels, FramesNotDrawnKeepTheRollForTheNextDrawnOne) {
    build();
    pad.setState({0.6f, 1, 0, false});
    for (int i = 0; i < 30; ++i) world.frame(kDt);
    const float drawn = body->wheelSpin;
    world.setWindowed(false);
    double expected = drawn;
    for (int i = 0; i < 45; ++i) {
        world.frame(kDt);
        expected +=
            controller->speed() / 3.6 * world.time().deltaTime / controller->wheelRadius * 57.2958;
        ASSERT_EQ(body->wheelSpin, drawn) << "frame " << i << " is not drawn";
    }
    world.setWindowed(true);
    world.frame(kDt);
    expected +=
        controller->speed() / 3.6 * world.time().deltaTime / controller->wheelRadius * 57.2958;
    EXPECT_NEAR(body->wheelSpin, std::fmod(expected, 360.0), 1e-2);
    EXPECT_EQ(body->wheelSpin, wheels->spin());
    EXPECT_EQ(body->wheelSteer, controller->steerAngle());
}

// A trailer with a controller of its own keeps its own wheels; a body without a controller keeps
// them still, as does an object that has lost its controller.
TEST_F(Wheels, OnlyTheirOwnVehiclesWheelsTurn) {
    build();
    SceneObject& trailer = world.createObject("Trailer", &body->object());
    auto& trailerController = trailer.add<VehicleController>();
    (void)trailerController;
    auto& trailerBody = trailer.add<MeshRenderer>();
    trailerBody.wheelSpin = 12;
    SceneObject& wreck = world.createObject("Wreck");
    auto& wreckBody = wreck.add<MeshRenderer>();
    wreck.add<VehicleWheels>();
    pad.setState({0.5f, 1, 0, false});
    for (int i = 0; i < 60; ++i) world.frame(kDt);
    EXPECT_NE(body->wheelSpin, 0);
    EXPECT_NE(body->wheelSteer, 0);
    EXPECT_EQ(trailerBody.wheelSpin, 12);
    EXPECT_EQ(trailerBody.wheelSteer, 0);
    EXPECT_EQ(wreckBody.wheelSpin, 0);
    EXPECT_EQ(wreckBody.wheelSteer, 0);
}

} // namespace
} // namespace fl
