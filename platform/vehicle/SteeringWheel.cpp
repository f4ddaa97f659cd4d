/*
 * Turns one finger's sideways drag into a steering value from -1 to 1 and rolls the object to
 * match. finger_ holds the touch across frames; once it is lost, value_ eases to 0 while the
 * drawing follows shown_ instead.
 */
#include "platform/vehicle/SteeringWheel.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/UiElement.h"

#include <algorithm>
#include <cmath>

namespace fl {

void SteeringWheel::describe(Schema<SteeringWheel>& s) {
    s.field("dragRange", &SteeringWheel::dragRange)
        .field("maxAngle", &SteeringWheel::maxAngle)
        .field("returnSpeed", &SteeringWheel::returnSpeed);
}

void SteeringWheel::onFrame() {
    const Input* in = world().service<Input>();
    const UiElement* area = object().find<UiElement>();
    const Touch* t = in && finger_ >= 0 ? in->findTouch(finger_) : nullptr;
    if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) t = nullptr;
    if (!t) finger_ = -1;
    if (finger_ < 0 && in && area)
        for (const Touch& c : in->touches())
            if (c.phase == TouchPhase::Began && area->contains(c.position)) {
                finger_ = c.id;
                t = &c;
                break;
            }
    if (t) {
        // Measured from where the finger went down, so a grab off centre causes no jump: 90 pixels
        // with a dragRange of 180 give 0.5.
        value_ = std::clamp((t->position.x - t->startPosition.x) / std::max(dragRange, 1.0f), -1.0f,
                            1.0f);
    } else {
        const float back = returnSpeed * time().unscaledDeltaTime;
        value_ = value_ > 0 ? std::max(0.0f, value_ - back) : std::min(0.0f, value_ + back);
    }
    const float drawn = held() ? value_ : std::clamp(shown_, -1.0f, 1.0f);
    glm::vec3 e = object().localEulerAngles();
    object().setLocalEulerAngles({e.x, e.y, -drawn * maxAngle});
}

void SteeringWheel::onDisabled() {
    // Without this reset a hidden wheel would keep its last steering value.
    finger_ = -1;
    value_ = 0;
    shown_ = 0;
}

} // namespace fl
