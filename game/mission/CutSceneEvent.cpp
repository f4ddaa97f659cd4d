/*
 * Fires a list of bindings once, a delay after the component is enabled; enabling it again neither
 * queues a second call nor repeats a finished one.
 */
#include "game/mission/CutSceneEvent.h"

namespace fl {

void CutSceneEvent::describe(Schema<CutSceneEvent>& s) {
    s.field("delay", &CutSceneEvent::delay).field("onFire", &CutSceneEvent::onFire);
    s.op("Fire", &CutSceneEvent::Fire);
}

void CutSceneEvent::onEnabled() {
    if (!fired_ && !isInvoking("Fire")) invoke("Fire", delay);
}

void CutSceneEvent::Fire() {
    if (fired_) return;
    // Set before the bindings run, so one that calls Fire again returns at once.
    fired_ = true;
    for (const Binding& b : onFire) b.fire();
}

} // namespace fl
