/*
 * Multiplies a small turn, scaled by the frame time, onto the local rotation each frame.
 */
#include "game/presentation/AxisRotator.h"

#include <cstring>

namespace fl {

void AxisRotator::describe(Schema<AxisRotator>& s) {
    s.field("Axis", &AxisRotator::Axis).field("smooth", &AxisRotator::smooth);
}

void AxisRotator::onFrame() {
    SceneObject& o = object();
    const glm::vec3 angles = Axis * time().deltaTime * smooth;
    // The NaN start value matches no ordinary angles, so the first frame builds its turn.
    if (std::memcmp(&angles, &lastAngles_, sizeof angles) != 0) {
        lastAngles_ = angles;
        lastTurn_ = quatFromEuler(angles);
    }
    o.setLocalRotation(o.localRotation() * lastTurn_);
}

} // namespace fl
