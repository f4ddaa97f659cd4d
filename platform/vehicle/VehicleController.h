#pragma once
#include "platform/core/World.h"

#include <array>
#include <memory>

class btRaycastVehicle;
struct btVehicleRaycaster;

namespace fl {

class MobileControls;

class PhysicsWorld;
class RigidBody;

// What the driver asks of the vehicle in one step.
struct DriveInputs {
    float throttle = 0; // 0 .. 1
    float brake = 0;    // 0 .. 1; at a standstill it reverses
    float steer = 0;    // -1 full left .. 1 full right
    bool handbrake = false;
};

// A four-wheeled vehicle on the physics layer's raycast vehicle: the RigidBody on the same object
// is the chassis, four suspension rays carry it. Wheels are numbered rear left, front left, rear
// right, front right; the front ones steer, all four drive.
//
// Each fixed step it reads the driver: the keyboard (arrows or WASD, space for the handbrake), the
// game controller, and the on-screen controls in the global mobile input mode (touch buttons,
// gyroscope tilt or steering wheel); the strongest request of each kind wins. While the scene's
// on-screen controls are hidden the keyboard is not read either. Without control the
// driver is ignored and the handbrake holds; with the engine stopped nothing drives the wheels.
//
// The object's origin is where the wheels stand on level ground; +Z is forward.
class VehicleController final : public Behaviour {
  public:
    static constexpr int kRearLeft = 0, kFrontLeft = 1, kRearRight = 2, kFrontRight = 3;

    // Engine and brakes. The drive at full throttle is min(engineTorque, maxEngineTorque) times
    // gearRatio at the wheels, fading out towards maxSpeed.
    float engineTorque = 1500;    // newton-metres
    float maxEngineTorque = 4000; // newton-metres
    float gearRatio = 3.5f;
    float maxSpeed = 110;           // km/h
    float maxReverseSpeed = 25;     // km/h
    float brakeTorque = 6000;       // newton-metres over all four wheels
    float handbrakeTorque = 8000;   // newton-metres on the rear wheels
    float maxSteerAngle = 35;       // degrees, at a standstill
    float highSpeedSteerAngle = 14; // degrees, at maxSpeed
    float steerSpeed = 3;           // full locks per second the wheels turn
    float tiltSensitivity = 2;      // steer per g of sideways tilt

    // Wheels and suspension, in the object's axes.
    float wheelRadius = 0.45f;
    float wheelBase = 3.2f;  // front to rear axle
    float trackWidth = 1.8f; // left to right wheel
    float axleOffset = 0;    // where the middle of the axles sits along Z
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 30; // per kilogram of chassis
    float dampingCompression = 2.4f;
    float dampingRelaxation = 3.2f;
    float frictionSlip = 2.2f;
    float rollInfluence = 0.1f;

    bool canControl = true;
    bool engineRunning = true;

    // Taking control away ignores the driver and holds the handbrake.
    void SetCanControl(int on) { canControl = on != 0; }
    void KillEngine() { engineRunning = false; }
    void StartEngine() { engineRunning = true; }

    // Ground contact of each wheel after the last physics step.
    bool isGrounded(int wheel) const;
    std::array<bool, 4> groundContacts() const { return grounded_; }
    int wheelsOnGround() const;
    // Forward speed in km/h (negative in reverse).
    float speed() const;
    // The wheels' steering angle in degrees (positive to the right), and the most they may turn
    // at the current speed.
    float steerAngle() const { return steerAngle_; }
    float steerLimit() const;
    const DriveInputs& inputs() const { return inputs_; }
    RigidBody* body() const { return body_; }

    VehicleController();
    ~VehicleController() override;
    // The RigidBody of the object exists; the raycast vehicle is made at the first step.
    void onCreate() override;
    // Reads the driver and sets engine, brakes and steering for the coming physics step.
    void onFixedStep() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    static void describe(Schema<VehicleController>& s);

  private:
    DriveInputs gather() const;
    const MobileControls* onScreenControls() const;
    void build();
    void attach(bool on);
    void readContacts();

    RigidBody* body_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    bool attached_ = false;
    DriveInputs inputs_;
    float steerAngle_ = 0;
    std::array<bool, 4> grounded_{};
    // The scene's on-screen controls, found once (they are hidden and shown, not replaced).
    mutable Ref<MobileControls> controls_;
};

} // namespace fl
