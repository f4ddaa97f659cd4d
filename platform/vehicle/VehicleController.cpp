/*
 * Drives a rigid body as a four-wheeled Bullet raycast vehicle. Each fixed step onFixedStep builds
 * the vehicle if there is none yet, attaches it to the physics world as an action, merges the
 * player's inputs in gather and turns them into a steering angle, a drive force and brake impulses
 * per wheel. Bullet applies these when the world steps, with KitRaycaster finding the ground under
 * the wheels. attach alone adds and removes the action, and has to remove it before vehicle_ is
 * freed, because Bullet keeps a plain pointer to it.
 */
#include "platform/vehicle/VehicleController.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/Gamepad.h"
#include "platform/vehicle/MobileControls.h"
#include "platform/vehicle/MobileInputMode.h"
#include "platform/vehicle/SteeringWheel.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace fl {
namespace {

// The suspension rays see what a wheel can stand on: not the chassis itself, not trigger
// volumes (a coin or a checkpoint must not lift a wheel off the road).
struct KitRaycaster : btVehicleRaycaster {
    const PhysicsWorld* world;
    const btCollisionObject* self;
    KitRaycaster(const PhysicsWorld* w, const btCollisionObject* s) : world(w), self(s) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* self = nullptr;
            using ClosestRayResultCallback::ClosestRayResultCallback;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // Filtered during the cast, not afterwards: only the closest hit is kept, so a
                // coin above the road would otherwise hide the road.
                if (o == self || !o->hasContactResponse()) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
        } cb(from, to);
        cb.self = self;
        world->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        // Bullet treats the returned pointer as a rigid body to push against, so a hit on any
        // other kind of object counts as no ground.
        if (!body) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }
};

bool pressed(const Ref<SceneObject>& control) {
    const SceneObject* o = control.tryGet();
    // A hidden control counts as released, even if its button was held when it went.
    if (!o || !o->activeInHierarchy()) return false;
    const Button* b = o->find<Button>();
    return b && b->pressed();
}

constexpr float kKmh = 3.6f;

} // namespace

void VehicleController::describe(Schema<VehicleController>& s) {
    s.field("engineTorque", &VehicleController::engineTorque)
        .field("maxEngineTorque", &VehicleController::maxEngineTorque)
        .field("gearRatio", &VehicleController::gearRatio)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .field("brakeTorque", &VehicleController::brakeTorque)
        .field("handbrakeTorque", &VehicleController::handbrakeTorque)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
        .field("steerSpeed", &VehicleController::steerSpeed)
        .field("tiltSensitivity", &VehicleController::tiltSensitivity)
        .field("wheelRadius", &VehicleController::wheelRadius)
        .field("wheelBase", &VehicleController::wheelBase)
        .field("trackWidth", &VehicleController::trackWidth)
        .field("axleOffset", &VehicleController::axleOffset)
        .field("suspensionRestLength", &VehicleController::suspensionRestLength)
        .field("suspensionStiffness", &VehicleController::suspensionStiffness)
        .field("dampingCompression", &VehicleController::dampingCompression)
        .field("dampingRelaxation", &VehicleController::dampingRelaxation)
        .field("frictionSlip", &VehicleController::frictionSlip)
        .field("rollInfluence", &VehicleController::rollInfluence)
        .field("canControl", &VehicleController::canControl)
        .field("engineRunning", &VehicleController::engineRunning);
    s.op("SetCanControl", &VehicleController::SetCanControl)
        .op("KillEngine", &VehicleController::KillEngine)
        .op("StartEngine", &VehicleController::StartEngine);
}

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() {
    attach(false);
}

void VehicleController::onCreate() {
    body_ = &object().get<RigidBody>();
    // Bullet does not move a sleeping body, so a parked car put to sleep would ignore its engine.
    body_->neverSleep = true;
    physics_ = world().service<PhysicsWorld>();
}

void VehicleController::onEnabled() {
    if (vehicle_) attach(true);
}

void VehicleController::onDisabled() {
    attach(false);
}

void VehicleController::onDestroyed() {
    attach(false);
}

void VehicleController::attach(bool on) {
    // The on == attached_ test makes a repeated call do nothing: disabling, destroying and the
    // destructor may each ask for removal.
    if (!vehicle_ || !physics_ || on == attached_) return;
    if (on)
        physics_->bulletWorld().addAction(vehicle_.get());
    else
        physics_->bulletWorld().removeAction(vehicle_.get());
    attached_ = on;
}

void VehicleController::build() {
    btRigidBody& chassis = body_->bulletBody();
    raycaster_ = std::make_unique<KitRaycaster>(physics_, &chassis);
    // addWheel copies the tuning into each wheel, so a later change to these fields does not reach
    // wheels already built.
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = dampingCompression;
    tuning.m_suspensionDamping = dampingRelaxation;
    tuning.m_frictionSlip = frictionSlip;
    tuning.m_maxSuspensionTravelCm = suspensionRestLength * 100;
    // Per wheel; the default would clip a heavy truck's own weight.
    tuning.m_maxSuspensionForce = std::max(body_->mass, 1.0f) * 9.81f * 4;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    // The chassis frame is the centre of mass; the object's origin is at the wheels' feet.
    const glm::vec3 com = body_->centerOfMassOffset;
    // At rest the springs are pressed in by about g / (4 × stiffness).
    const float sag = 9.81f / (4 * std::max(suspensionStiffness, 1.0f));
    // Height of the spring's upper end over the ground: with a radius of 0.35, a rest length of
    // 0.3 and that sag it is about 0.53, which puts the object's origin at ground level at rest.
    const float y = wheelRadius + suspensionRestLength - sag;
    const float halfTrack = trackWidth / 2, halfBase = wheelBase / 2;
    // The order has to agree with kFrontLeft and kFrontRight, which choose the steered wheels
    // below: entries 1 and 3 are the front pair.
    const glm::vec3 spots[4] = {{-halfTrack, y, axleOffset - halfBase},
                                {-halfTrack, y, axleOffset + halfBase},
                                {halfTrack, y, axleOffset - halfBase},
                                {halfTrack, y, axleOffset + halfBase}};
    for (int i = 0; i < 4; ++i) {
        const bool front = i == kFrontLeft || i == kFrontRight;
        btWheelInfo& w =
            vehicle_->addWheel(bt::vec(spots[i] - com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                               suspensionRestLength, wheelRadius, tuning, front);
        w.m_rollInfluence = rollInfluence;
    }
    vehicle_->resetSuspension();
}

bool VehicleController::isGrounded(int wheel) const {
    // A detached vehicle is no longer updated, so its last contacts would be out of date.
    if (!vehicle_ || !attached_ || wheel < 0 || wheel > 3) return false;
    return vehicle_->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

int VehicleController::wheelsOnGround() const {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += isGrounded(i) ? 1 : 0;
    return n;
}

float VehicleController::speed() const {
    if (!body_) return 0;
    // Only the part along the nose counts: sliding sideways reads 0 and reversing reads negative,
    // which onFixedStep relies on to tell the direction.
    return glm::dot(body_->velocity(), object().forward()) * kKmh;
}

float VehicleController::steerLimit() const {
    const float t = std::clamp(std::abs(speed()) / std::max(maxSpeed, 1.0f), 0.0f, 1.0f);
    // Falls linearly with speed: with 35 degrees, 10 at high speed and a maxSpeed of 160, the
    // limit at 80 km/h is 22.5.
    return maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * t;
}

const MobileControls* VehicleController::onScreenControls() const {
    if (!controls_.alive()) {
        auto all = world().findComponents<MobileControls>(true);
        controls_ = all.empty() ? nullptr : all.front();
    }
    const MobileControls* mc = controls_.tryGet();
    // Hidden controls give nullptr while controls_ stays alive; gather uses that difference to
    // tell hidden controls from a scene without any.
    return mc && mc->object().activeInHierarchy() && !mc->object().destroying() ? mc : nullptr;
}

DriveInputs VehicleController::gather() const {
    DriveInputs in;
    // The strongest pedal wins, while steering adds up so that opposite requests cancel: left key
    // and pad at 0.4 right give -0.6. The clamp at the end limits sums such as 1.5.
    auto take = [&in](float throttle, float brake, float steer, bool handbrake) {
        in.throttle = std::max(in.throttle, throttle);
        in.brake = std::max(in.brake, brake);
        in.steer += steer;
        in.handbrake = in.handbrake || handbrake;
    };
    // A scene whose on-screen controls are hidden (a cutscene has the screen) takes no keys
    // either; a vehicle without on-screen controls at all always does.
    const MobileControls* onScreen = onScreenControls();
    const bool keysOff = !onScreen && controls_.alive();
    if (const Input* keys = keysOff ? nullptr : world().service<Input>()) {
        auto held = [keys](Key a, Key b) { return keys->keyHeld(a) || keys->keyHeld(b); };
        take(held(Key::Up, Key::W) ? 1.f : 0.f, held(Key::Down, Key::S) ? 1.f : 0.f,
             (held(Key::Right, Key::D) ? 1.f : 0.f) - (held(Key::Left, Key::A) ? 1.f : 0.f),
             keys->keyHeld(Key::Space));
    }
    // Read even when the keys are off, so an autopilot goes on driving while the controls are
    // hidden.
    if (const Gamepad* pad = world().service<Gamepad>()) {
        const Gamepad::State& p = pad->state();
        take(p.throttle, p.brake, p.steer, p.handbrake);
    }
    if (const MobileControls* mc = onScreen) {
        const MobileInputMode* modeService = world().service<MobileInputMode>();
        const MobileInput mode = modeService ? modeService->mode() : MobileInputMode::kDefault;
        float steer = 0;
        if (mode == MobileInput::TouchButtons) {
            steer = (pressed(mc->steerRightControl) ? 1.f : 0.f) -
                    (pressed(mc->steerLeftControl) ? 1.f : 0.f);
        } else if (mode == MobileInput::SteeringWheel) {
            const SceneObject* w = mc->steeringWheelControl.tryGet();
            const SteeringWheel* wheel =
                w && w->activeInHierarchy() ? w->find<SteeringWheel>() : nullptr;
            steer = wheel ? wheel->value() : 0.f;
        } else if (const Input* keys = world().service<Input>()) {
            steer = std::clamp(keys->acceleration().x * tiltSensitivity, -1.0f, 1.0f);
        }
        take(pressed(mc->accelerateControl) ? 1.f : 0.f, pressed(mc->brakeControl) ? 1.f : 0.f,
             steer, pressed(mc->handbrakeControl));
    }
    in.steer = std::clamp(in.steer, -1.0f, 1.0f);
    return in;
}

void VehicleController::onFixedStep() {
    if (!physics_ || !body_) return;
    if (!body_->inSimulation() && !vehicle_) return; // the chassis joins at its first step
    if (!vehicle_) build();
    // A kinematic body is moved by other code, so the vehicle is detached and no forces are worked
    // out.
    if (body_->isKinematic) {
        attach(false);
        return;
    }
    attach(true);

    inputs_ = canControl ? gather() : DriveInputs{0, 0, 0, true};
    const float dt = time().fixedDeltaTime;
    const float v = speed(); // km/h

    // Steering eases towards the request.
    const float wanted = inputs_.steer * steerLimit();
    // The most the angle may change in one step: a steerSpeed of 3, 35 degrees and 0.02 s allow
    // 2.1 degrees.
    const float turn = steerSpeed * maxSteerAngle * dt;
    steerAngle_ += std::clamp(wanted - steerAngle_, -turn, turn);

    // Brake forward, reverse once (nearly) stopped.
    float throttle = inputs_.throttle;
    float brake = inputs_.brake;
    // The signed speed also lets this hold while rolling backwards, so a held brake keeps
    // reversing: 0.6 brake at 1 km/h becomes -0.6 throttle. With the throttle pressed too, the
    // brake stays a brake.
    if (brake > 0 && throttle <= 0 && v < 3) {
        throttle = -brake;
        brake = 0;
    }
    float drive = 0;
    if (engineRunning && throttle != 0) {
        const float torque = std::min(engineTorque, maxEngineTorque) * gearRatio;
        const float top = throttle > 0 ? maxSpeed : maxReverseSpeed;
        // The force fades out towards top speed: at half of it the fade is 0.5 and its root leaves
        // about 71% of the force.
        const float fade = std::clamp(1 - std::abs(v) / std::max(top, 1.0f), 0.0f, 1.0f);
        // Throttle against the current motion gets the full force, so changing direction is not
        // weakened by the fade.
        const bool sameWay = (throttle > 0) == (v >= -0.5f);
        drive = throttle * torque / wheelRadius * (sameWay ? std::sqrt(fade) : 1.0f);
    }
    // Bullet's brake is an impulse limit per wheel and step.
    const float perWheel = dt / (4 * wheelRadius);
    float rolling = brakeTorque * 0.03f; // engine braking and rolling resistance
    if (throttle == 0 && std::abs(v) < 2) rolling = brakeTorque; // parked: hold still
    // The pedal and the rolling drag do not add up; the stronger counts, and drag only with no
    // throttle.
    const float service = std::max(brake * brakeTorque, throttle == 0 ? rolling : 0.0f);
    const float hand = inputs_.handbrake ? handbrakeTorque : 0.0f;

    // The on-screen wheel shows the steering whoever steers.
    if (const MobileControls* mc = canControl ? onScreenControls() : nullptr)
        if (SceneObject* w = mc->steeringWheelControl.tryGet())
            if (SteeringWheel* wheel = w->find<SteeringWheel>())
                wheel->showSteering(steerAngle_ / std::max(maxSteerAngle, 1.0f));

    const float steerRad = glm::radians(steerAngle_);
    // Bullet keeps these values until they are set again, so each step writes all of them, zeros
    // included. The handbrake acts on the rear wheels only.
    for (int i = 0; i < 4; ++i) {
        const bool front = i == kFrontLeft || i == kFrontRight;
        // Bullet's wheel forward is up × axle, -Z for our axles: drive and steer are mirrored.
        vehicle_->applyEngineForce(drive / 4, i);
        vehicle_->setBrake((service + (front ? 0.0f : hand)) * perWheel, i);
        vehicle_->setSteeringValue(front ? steerRad : 0.0f, i);
    }
}

} // namespace fl
