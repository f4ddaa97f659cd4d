#pragma once
#include "platform/core/World.h"
#include "platform/vehicle/MobileInputMode.h"

#include <glm/glm.hpp>
#include <vector>

namespace fl {

// The kit's on-screen driving controls. The scene lays them out twice, once for each hand, as two
// sets of controls under the controls canvas; the vehicle reads the controls of one set, chosen by
// the stored hand ("ControlLeftRight": 1 left-handed, anything else right-handed). In each set the
// controls are children at fixed places: accelerate 2, handbrake 3, brake 4, steer right 5, steer
// left 6, steering wheel 11 (the places between hold the set's other pieces).
//
// Only the steering of the current mode is on screen and takes presses: the steer buttons in
// touch-button mode, the wheel in steering-wheel mode, neither when the device is tilted. In
// touch-button mode the brake moves to the touch-button brake place of the hand in use; in the
// other modes it stands where the scene put it.
class MobileControls final : public Behaviour {
  public:
    static constexpr int kAccelerate = 2;
    static constexpr int kHandbrake = 3;
    static constexpr int kBrake = 4;
    static constexpr int kSteerRight = 5;
    static constexpr int kSteerLeft = 6;
    static constexpr int kSteeringWheel = 11;

    // Scene-set.
    Ref<SceneObject> rightHandControls;
    Ref<SceneObject> leftHandControls;
    glm::vec3 touchBrakeRight{0}; // the brake's local position in touch-button mode, right hand
    glm::vec3 touchBrakeLeft{0};  // ... and left hand

    // Bound by rebind(), from the set of the stored hand.
    Ref<SceneObject> accelerateControl;
    Ref<SceneObject> handbrakeControl;
    Ref<SceneObject> brakeControl;
    Ref<SceneObject> steerRightControl;
    Ref<SceneObject> steerLeftControl;
    Ref<SceneObject> steeringWheelControl;

    // The hand the controls are bound for: 0 right, 1 left.
    int boundHand() const { return boundHand_; }

    // Once, when the controls start (in the mission): shows the stored hand's set, hides the
    // other, and binds the controls of the shown one.
    void onStart() override;
    // Each time the controls come back on screen: the mode may have changed while they were off.
    void onEnabled() override;
    // Follows the global mode: the steering controls and the brake change with it.
    void onFrame() override;

    // Takes the six controls from the set of the stored hand "ControlLeftRight" and puts the brake
    // where the current mode wants it. A set without a child at one of the places is an engine
    // error, and then nothing is rebound.
    void rebind();

    static void describe(Schema<MobileControls>& s);

  private:
    MobileInput currentMode() const;
    void applyMode();
    glm::vec3 homeOf(SceneObject& brake);

    int boundHand_ = 0;
    MobileInput placedFor_ = MobileInputMode::kDefault;
    struct Home {
        Ref<SceneObject> control;
        glm::vec3 position;
    };
    std::vector<Home> homes_; // where the scene put each brake the controls have moved
};

} // namespace fl
