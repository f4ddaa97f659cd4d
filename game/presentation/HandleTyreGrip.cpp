/*
 * Frame updates measure wheel contact and air time and set the engine torque, while fixed steps
 * apply the forces. tiresOnGround and airTime link the two, so a fixed step acts on the contact
 * seen by the latest frame update.
 */
#include "game/presentation/HandleTyreGrip.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

#include <cmath>

namespace fl {

void HandleTyreGrip::describe(Schema<HandleTyreGrip>& s) {
    s.field("tireGrip", &HandleTyreGrip::tireGrip)
        .field("downforce", &HandleTyreGrip::downforce)
        .field("MaxAngle", &HandleTyreGrip::MaxAngle);
}

void HandleTyreGrip::onFrame() {
    VehicleController& c = object().get<VehicleController>();
    const float dt = time().deltaTime;
    tiresOnGround = 0;
    for (int wheel : {VehicleController::kRearLeft, VehicleController::kFrontLeft,
                      VehicleController::kRearRight, VehicleController::kFrontRight})
        if (c.isGrounded(wheel)) {
            airTime = 0;
            ++tiresOnGround;
        }
    if (tiresOnGround == 0) airTime += dt;
    if (tiresOnGround < 4)
        unstableTime += dt;
    else
        unstableTime = 0;
    // The pitch read as 0..360 puts the slightest nose-up (a truck squatting as it pulls away)
    // at 359: signed, only a slope steeper than MaxAngle either way takes the torque down.
    float pitch = object().eulerAngles().x;
    // A reading of 350 becomes -10, which with a MaxAngle of 20 keeps the torque at 1000.
    if (pitch > 180) pitch -= 360;
    c.engineTorque = std::abs(pitch) < MaxAngle ? 1000.0f : 450.0f;
}

void HandleTyreGrip::onFixedStep() {
    RigidBody& body = object().get<RigidBody>();
    const float dt = time().fixedDeltaTime;
    // The inverse rotation brings the world velocity into the vehicle's own axes: x is the
    // sideways slide, z the speed along its length.
    const glm::vec3 local = glm::inverse(object().rotation()) * body.velocity();
    xVel = local.x;
    zVel = local.z;
    // Grip and downforce carry on for the first 0.3 s in the air, so a short hop does not drop
    // them.
    if (tiresOnGround > 0 || airTime < 0.3f) {
        // The minus sign opposes the slide: xVel 2, tireGrip 1 and a 0.02 s step give -5.6 along
        // the right axis.
        body.addForce(object().right() * (xVel * tireGrip * -140 * dt));
        body.addForce(object().up() * (-downforce * std::abs(zVel) * dt));
    } else if (airTime > 0.3f) {
        const PhysicsWorld* physics = world().service<PhysicsWorld>();
        const glm::vec3 g = physics ? physics->gravity() : glm::vec3(0, -9.81f, 0);
        body.addForce(2 * body.mass * g);
    }
}

} // namespace fl
