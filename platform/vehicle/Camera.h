#pragma once
#include "platform/core/World.h"

namespace fl {

// A view into the scene from its object's pose, looking along +Z. The renderer draws through the
// main camera: the first active, enabled camera on an object tagged "MainCamera", or else the
// first active, enabled camera at all.
class Camera : public Behaviour {
  public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;

    // nullptr when no camera is active.
    static Camera* main(const World& world);

    static void describe(Schema<Camera>& s);
};

} // namespace fl
