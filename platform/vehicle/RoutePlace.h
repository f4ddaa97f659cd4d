#pragma once
#include <algorithm>
#include <cstddef>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <vector>

namespace fl {

// A place on a route seen from above: its segment, how far along that segment (0 to 1), and
// how far from the point that was looked for.
struct RoutePlace {
    size_t segment = 0;
    float t = 0;
    float distance = 1e30f;
};

// Moves `best` to the nearest point of segments [from, to) of `route` when it is nearer by more
// than 0.1 mm; the drivers search near their last place first, and the whole route after a jump.
inline void nearerOnRoute(const std::vector<glm::vec2>& route, size_t from, size_t to, glm::vec2 p,
                          RoutePlace& best) {
    for (size_t i = from; i < to; ++i) {
        const glm::vec2 a = route[i], ab = route[i + 1] - a;
        const float ll = glm::dot(ab, ab);
        const float t = ll > 0 ? std::clamp(glm::dot(p - a, ab) / ll, 0.0f, 1.0f) : 0;
        const float d = glm::length(p - (a + ab * t));
        if (d < best.distance - 1e-4f) best = {i, t, d};
    }
}

} // namespace fl
