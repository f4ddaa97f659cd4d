#pragma once
#include "platform/core/World.h"

namespace fl {

class MeshRenderer;
class VehicleController;

// Turns a vehicle's drawn wheels with the vehicle: each frame, after everything has moved, they
// roll on by the distance driven over the wheel radius and the front ones take the steering
// angle. It sets the wheel pose of every MeshRenderer on its object and below (a child vehicle
// with a controller of its own keeps its own); the renderer turns a model's wheel parts by it.
// Sits beside the VehicleController it reads; without one the wheels stand still. The roll is
// kept every frame; the renderers get the pose only in frames that are drawn.
class VehicleWheels : public Behaviour {
  public:
    void onLateFrame() override;

    // Degrees rolled so far, kept within a turn.
    float spin() const { return spin_; }

    static void describe(Schema<VehicleWheels>& s);

  private:
    void pose(SceneObject& o, const VehicleController* car, float steer);

    float spin_ = 0;
};

} // namespace fl
