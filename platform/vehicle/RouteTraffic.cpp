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
            cars_.push_back({Ref<SceneObject>(car), &car, box ? box->size.x / 2 : 1.0f});
        });
        lookedUp_ = world.structureVersion();
    }
    // While no object came, went or was switched on or off, the cars are where they were found.
    const bool unchanged = world.structureVersion() == lookedUp_;
    float gap = 1e9f;
    if (route.size() < 2) return gap;
    // The segments from a little behind the vehicle to the horizon.
    const size_t last = route.size() - 2;
    const size_t from = segment > 0 ? segment - 1 : 0;
    size_t to = std::min(segment, last);
    while (to < last && along[to + 1] < at + horizon + 5) ++to;
    const float reach = horizon + 10;
    // The window in runs of a few segments, each with its box on the ground: a car well away from
    // a run's box is not beside any of its segments, so they need no look.
    runs_.clear();
    for (size_t i = from; i <= to; i += kRun) {
        const size_t end = std::min(to + 1, i + kRun);
        glm::vec2 lo = route[i], hi = route[i];
        for (size_t k = i + 1; k <= end; ++k) {
            lo = glm::min(lo, route[k]);
            hi = glm::max(hi, route[k]);
        }
        runs_.push_back({i, end, lo, hi});
    }
    for (const Car& c : cars_) {
        const SceneObject* car = unchanged ? c.found : c.object.tryGet();
        if (!car || !car->activeInHierarchy()) continue;
        const glm::vec3 at3 = car->position();
        const glm::vec2 p(at3.x, at3.z);
        if (glm::dot(p - position, p - position) > reach * reach) continue;
        const float beside = halfWidth + c.halfWidth + kMargin;
        const float near = beside + 1; // well over the rounding of the distances below
        float best = 1e30f, where = 0;
        for (const Run& run : runs_) {
            const glm::vec2 out = glm::max(glm::max(run.lo - p, p - run.hi), glm::vec2(0));
            if (glm::dot(out, out) > near * near) continue;
            for (size_t i = run.from; i < run.to; ++i) {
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
        }
        const float ahead = where - at;
        if (ahead > 1 && ahead <= horizon && best < beside * beside) gap = std::min(gap, ahead);
    }
    return gap;
}

} // namespace fl
