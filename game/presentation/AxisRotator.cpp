/*
 * Adds a small turn every frame, scaled by frame time: 90 on one axis with smooth 2 gives 180
 * degrees per second.
 */
#include "game/presentation/AxisRotator.h"

namespace fl {

void AxisRotator::describe(Schema<AxisRotator>& s) {
    s.field("Axis", &AxisRotator::Axis).field("smooth", &AxisRotator::smooth);
}

void AxisRotator::onFrame() {
    SceneObject& o = object();
    o.setLocalRotation(o.localRotation() * quatFromEuler(Axis * time().deltaTime * smooth));
}

} // namespace fl
