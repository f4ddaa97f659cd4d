/*
 * Keeps one hand's set of on-screen controls bound and laid out for the current input mode.
 * onStart shows the stored hand's set and calls rebind, which takes the six controls and ends in
 * applyMode. After that onFrame and onEnabled compare the mode with placedFor_ and call applyMode
 * only on a change. The brake's scene position is kept in homes_, so leaving touch-button mode can
 * put it back.
 */
#include "platform/vehicle/MobileControls.h"

#include "platform/prefs/PrefStore.h"

namespace fl {

void MobileControls::describe(Schema<MobileControls>& s) {
    s.field("rightHandControls", &MobileControls::rightHandControls)
        .field("leftHandControls", &MobileControls::leftHandControls)
        .field("touchBrakeRight", &MobileControls::touchBrakeRight)
        .field("touchBrakeLeft", &MobileControls::touchBrakeLeft);
    s.op("rebind", &MobileControls::rebind);
}

void MobileControls::onStart() {
    const bool left = world().get<PrefStore>().getInt("ControlLeftRight", 0) == 1;
    if (SceneObject* r = rightHandControls.tryGet()) r->setActive(!left);
    if (SceneObject* l = leftHandControls.tryGet()) l->setActive(left);
    rebind();
}

void MobileControls::onEnabled() {
    // Until onStart has run nothing is bound, and its rebind applies the mode anyway.
    if (started() && currentMode() != placedFor_) applyMode();
}

void MobileControls::onFrame() {
    if (currentMode() != placedFor_) applyMode();
}

void MobileControls::rebind() {
    const int hand = world().get<PrefStore>().getInt("ControlLeftRight", 0) == 1 ? 1 : 0;
    SceneObject& set = hand == 1 ? leftHandControls.get() : rightHandControls.get();
    // All six first: a set that lacks one leaves the old binding whole.
    SceneObject& accelerate = set.child(kAccelerate);
    SceneObject& handbrake = set.child(kHandbrake);
    SceneObject& brake = set.child(kBrake);
    SceneObject& steerRight = set.child(kSteerRight);
    SceneObject& steerLeft = set.child(kSteerLeft);
    SceneObject& wheel = set.child(kSteeringWheel);
    accelerateControl = accelerate;
    handbrakeControl = handbrake;
    brakeControl = brake;
    steerRightControl = steerRight;
    steerLeftControl = steerLeft;
    steeringWheelControl = wheel;
    boundHand_ = hand;
    // Runs even when the mode is unchanged, because the newly bound controls have not been placed
    // yet.
    applyMode();
}

MobileInput MobileControls::currentMode() const {
    const MobileInputMode* m = world().service<MobileInputMode>();
    return m ? m->mode() : MobileInputMode::kDefault;
}

void MobileControls::applyMode() {
    placedFor_ = currentMode();
    const bool buttons = placedFor_ == MobileInput::TouchButtons;
    if (SceneObject* o = steerLeftControl.tryGet()) o->setActive(buttons);
    if (SceneObject* o = steerRightControl.tryGet()) o->setActive(buttons);
    if (SceneObject* o = steeringWheelControl.tryGet())
        o->setActive(placedFor_ == MobileInput::SteeringWheel);
    SceneObject* brake = brakeControl.tryGet();
    if (!brake) return;
    // Looked up before any move: on first sight homeOf records where the brake stands, which after
    // a move would be the touch-button place.
    const glm::vec3 home = homeOf(*brake);
    if (placedFor_ == MobileInput::TouchButtons)
        brake->setLocalPosition(boundHand_ == 1 ? touchBrakeLeft : touchBrakeRight);
    else
        brake->setLocalPosition(home);
}

glm::vec3 MobileControls::homeOf(SceneObject& brake) {
    // Drops the entries of destroyed brakes, so the list does not keep growing with them.
    std::erase_if(homes_, [](const Home& h) { return !h.control.alive(); });
    for (const Home& h : homes_)
        if (h.control == &brake) return h.position;
    homes_.push_back({Ref<SceneObject>(brake), brake.localPosition()});
    return homes_.back().position;
}

} // namespace fl
