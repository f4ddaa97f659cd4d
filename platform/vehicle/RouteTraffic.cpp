#include "platform/vehicle/RouteTraffic.h"

#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

namespace fl {

float RouteTraffic::gapAhead(const World& world, const std::vector<glm::vec2>& route,
                             const std::vector<float>& along, size_t segment, float at,
                             glm::vec2 position, float halfWidth, float horizon) {
    const double now = world.time().time;
    if (now >= nextLookup_ || now < nextLookup_ - 1) {
        nextLookup_ = now + 0.2;
        cars_.clear();
        world.forEachWithTag("TrafficCar", [&](SceneObject& car) {
            const BoxCollider* box = car.find<BoxCollider>();
            cars_.push_back({Ref<SceneObject>(car), box ? box->size.x / 2 : 1.0f});
        });
    }
    float gap = 1e9f;
    if (route.size() < 2) return gap;
    // The segments from a little behind the vehicle to the horizon.
    const size_t last = route.size() - 2;
    const size_t from = segment > 0 ? segment - 1 : 0;
    size_t to = std::min(segment, last);
    while (to < last && along[to + 1] < at + horizon + 5) ++to;
    const float reach = horizon + 10;
    for (const Car& c : cars_) {
        const SceneObject* car = c.object.tryGet();
        if (!car || !car->activeInHierarchy()) continue;
        const glm::vec2 p(car->position().x, car->position().z);
        if (glm::dot(p - position, p - position) > reach * reach) continue;
        float best = 1e30f, where = 0;
        for (size_t i = from; i <= to; ++i) {
            const glm::vec2 a = route[i], ab = route[i + 1] - a;
            const float ll = glm::dot(ab, ab);
            const float t = ll > 0 ? std::clamp(glm::dot(p - a, ab) / ll, 0.0f, 1.0f) : 0;
            const glm::vec2 off = p - (a + ab * t);
            const float d = glm::dot(off, off);
            if (d < best) {
                best = d;
                where = along[i] + t * (along[i + 1] - along[i]);
            }
        }
        const float ahead = where - at;
        const float beside = halfWidth + c.halfWidth + kMargin;
        if (ahead > 1 && ahead <= horizon && best < beside * beside) gap = std::min(gap, ahead);
    }
    return gap;
}

} // namespace fl
