#include "platform/traffic/TrafficPath.h"

#include <algorithm>
#include <cmath>

namespace fl {

void TrafficPath::describe(Schema<TrafficPath>& s) {
    s.field("points", &TrafficPath::points)
        .field("laneOffset", &TrafficPath::laneOffset)
        .field("speed", &TrafficPath::speed);
}

const std::vector<float>& TrafficPath::along() const {
    if (builtFor_ != points.size() || along_.size() != points.size()) {
        along_.assign(points.size(), 0);
        for (size_t i = 1; i < points.size(); ++i)
            along_[i] = along_[i - 1] + glm::length(points.at(i) - points.at(i - 1));
        builtFor_ = points.size();
    }
    return along_;
}

float TrafficPath::length() const {
    return points.size() < 2 ? 0 : along().back();
}

void TrafficPath::sample(float distance, int direction, glm::vec3& point,
                         glm::vec3& heading) const {
    const auto& a = along();
    if (points.size() < 2) {
        point = points.empty() ? glm::vec3(0) : points.at(0);
        heading = {0, 0, 1};
        return;
    }
    distance = std::clamp(distance, 0.0f, a.back());
    size_t i = static_cast<size_t>(std::upper_bound(a.begin(), a.end(), distance) - a.begin());
    i = std::clamp<size_t>(i, 1, a.size() - 1);
    const glm::vec3 p0 = points.at(i - 1), p1 = points.at(i);
    const float len = a[i] - a[i - 1];
    const float t = len > 0 ? (distance - a[i - 1]) / len : 0;
    glm::vec3 dir = p1 - p0;
    if (direction < 0) dir = -dir;
    const float flatLen = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    const glm::vec3 right =
        flatLen > 0 ? glm::vec3(dir.z, 0, -dir.x) / flatLen : glm::vec3(1, 0, 0);
    point = p0 + (p1 - p0) * t + right * laneOffset;
    heading = glm::length(dir) > 0 ? glm::normalize(dir) : glm::vec3(0, 0, 1);
}

float TrafficPath::nearest(glm::vec3 p, float* sideDistance) const {
    const auto& a = along();
    // The loop stays in range: unchecked reads (this runs for every spawn try).
    const glm::vec3* pts = points.data();
    float best = 1e30f, at = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const glm::vec3 p0 = pts[i - 1], ab = pts[i] - p0;
        const float ll = glm::dot(ab, ab);
        const float t = ll > 0 ? std::clamp(glm::dot(p - p0, ab) / ll, 0.0f, 1.0f) : 0;
        const float d = glm::length(p - (p0 + ab * t));
        if (d < best) {
            best = d;
            at = a[i - 1] + t * (a[i] - a[i - 1]);
        }
    }
    if (sideDistance) *sideDistance = best;
    return at;
}

} // namespace fl
