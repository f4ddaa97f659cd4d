/*
 * Works out where an element lies and whether it can be seen or touched. The hit tests all start
 * from screenRect, so they follow the object's transform as it is at the time of the call.
 */
#include "platform/ui/UiElement.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace fl {

glm::vec4 UiElement::screenRect() const {
    const SceneObject& o = object();
    glm::vec3 p = o.position();
    glm::vec3 s = glm::abs(o.lossyScale());
    glm::vec2 size(rect.z * s.x, rect.w * s.y);
    // Scaling keeps the centre: rect (100, 100, 200, 50) at scale 2 becomes (0, 75, 400, 100).
    glm::vec2 c = glm::vec2(rect.x + p.x, rect.y + p.y) + glm::vec2(rect.z, rect.w) * 0.5f;
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

glm::vec2 UiElement::center() const {
    glm::vec4 r = screenRect();
    return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

bool UiElement::contains(glm::vec2 p) const {
    glm::vec4 r = screenRect();
    // Right and bottom edges are excluded, so adjoining rects never share a point.
    return p.x >= r.x && p.x < r.x + r.z && p.y >= r.y && p.y < r.y + r.w;
}

bool UiElement::reachable(glm::vec2 p) const {
    // Written as a negated test so that NaN coordinates fail too.
    if (!(p.x >= 0 && p.y >= 0 && p.x < kCanvas.x && p.y < kCanvas.y)) return false;
    for (const SceneObject* o = object().parent(); o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* e = dynamic_cast<const UiElement*>(c.get());
                e && e->masksChildren && e->enabled && !e->contains(p))
                return false;
    return true;
}

bool UiElement::visible() const {
    const SceneObject& o = object();
    return enabled && o.activeInHierarchy() && !o.destroying();
}

void UiElement::setRenderAlpha(float alpha) {
    renderAlpha_ = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0f, 1.0f);
}

void UiElement::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Without a UiSystem nothing would advance a fade, so the alpha jumps to its end.
    if (UiSystem* ui = world().service<UiSystem>())
        ui->startFade(*this, alpha, duration, ignoreTimeScale);
    else
        setRenderAlpha(alpha);
}

} // namespace fl
