/*
 * Orbits the camera about its jig late in the frame, with a step scaled by frame time.
 */
#include "game/presentation/CutSceneOrbitCam.h"

#include "game/presentation/CameraMath.h"
#include "platform/input/Input.h"

namespace fl {

void CutSceneOrbitCam::describe(Schema<CutSceneOrbitCam>& s) {
    s.field("cameraJig", &CutSceneOrbitCam::cameraJig)
        .field("rotateSpeed", &CutSceneOrbitCam::rotateSpeed);
}

void CutSceneOrbitCam::onLateFrame() {
    const float step = rotateSpeed * time().deltaTime;
    const glm::vec3 pivot = cameraJig->position();
    const Input* in = world().service<Input>();
    // E adds a turn of the same size the opposite way, which cancels the one below.
    if (in && in->keyHeld(Key::E)) orbit(object(), pivot, step);
    orbit(object(), pivot, step, {0, -1, 0});
}

} // namespace fl
