/*
 * Switches the gyroscope on at start, then applies its rate in each physics step.
 */
#include "game/presentation/newcamrotate.h"

#include "platform/input/Input.h"

namespace fl {

void newcamrotate::onStart() {
    Input& in = world().get<Input>();
    in.setCompensateSensors(true);
    in.setGyroEnabled(true);
}

void newcamrotate::onFixedStep() {
    const glm::vec3 r = world().get<Input>().gyroRotationRateUnbiased();
    SceneObject& o = object();
    // Multiplying on the right turns about the object's own axes; no step time is factored in.
    o.setLocalRotation(o.localRotation() * quatFromEuler({-r.x, -r.y, r.z}));
}

} // namespace fl
