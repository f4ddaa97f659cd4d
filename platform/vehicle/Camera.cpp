/*
 * Picks the main camera in one pass: an enabled tagged camera ends the search, otherwise the first
 * enabled one found is used, or nullptr without any.
 */
#include "platform/vehicle/Camera.h"

namespace fl {

void Camera::describe(Schema<Camera>& s) {
    s.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip);
}

Camera* Camera::main(const World& world) {
    Camera* first = nullptr;
    for (Camera* c : world.eachComponent<Camera>()) {
        if (!c->enabled()) continue;
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

} // namespace fl
