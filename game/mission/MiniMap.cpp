#include "game/mission/MiniMap.h"

#include "game/mission/LevelRoute.h"
#include "platform/ui/Label.h"
#include "platform/ui/Polyline.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fl {
namespace {

// The point of segment a..b nearest to p, on the ground plane, as the fraction along it.
float along(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
    const glm::vec2 ab{b.x - a.x, b.z - a.z}, ap{p.x - a.x, p.z - a.z};
    const float len2 = glm::dot(ab, ab);
    return len2 > 1e-6f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
}

float flatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// How far p is from segment i of route r, on the ground plane.
float distanceTo(const std::vector<glm::vec3>& r, size_t i, glm::vec3 p) {
    return flatDistance(glm::mix(r[i], r[i + 1], along(r[i], r[i + 1], p)), p);
}

} // namespace

void MiniMap::describe(Schema<MiniMap>& s) {
    s.field("routeLine", &MiniMap::routeLine)
        .field("leftLine", &MiniMap::leftLine)
        .field("playerMarker", &MiniMap::playerMarker)
        .field("finishMarker", &MiniMap::finishMarker)
        .field("distanceText", &MiniMap::distanceText)
        .field("speedText", &MiniMap::speedText)
        .field("margin", &MiniMap::margin)
        .field("markerSize", &MiniMap::markerSize);
}

void MiniMap::onStart() {
    fit();
}

glm::vec2 MiniMap::toMap(glm::vec3 p) const {
    // Seen from above with +Z (the start heading) up the screen and +X to the right.
    return origin_ + glm::vec2(p.x, -p.z) * scale_;
}

bool MiniMap::fit() {
    if (!route_.empty()) return true;
    const LevelRoute* route = LevelRoute::active(world());
    const UiElement* area = object().find<UiElement>();
    if (!route || !area || route->waypoints.size() < 2) return false;
    route_.assign(route->waypoints.begin(), route->waypoints.end());
    glm::vec2 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
    for (const glm::vec3& p : route_) {
        lo = glm::min(lo, glm::vec2(p.x, -p.z));
        hi = glm::max(hi, glm::vec2(p.x, -p.z));
    }
    const glm::vec4 r = area->screenRect();
    frame_ = r;
    const glm::vec2 room = glm::max(glm::vec2(r.z, r.w) - 2 * margin, glm::vec2(1));
    const glm::vec2 span = glm::max(hi - lo, glm::vec2(1));
    scale_ = std::min(room.x / span.x, room.y / span.y);
    const glm::vec2 centre{r.x + r.z / 2, r.y + r.w / 2};
    origin_ = centre - (lo + hi) * 0.5f * scale_;
    if (SceneObject* o = routeLine.tryGet())
        if (Polyline* line = o->find<Polyline>()) {
            line->points.clear();
            for (const glm::vec3& p : route_) line->points.push_back(toMap(p));
        }
    if (SceneObject* o = finishMarker.tryGet())
        if (Polyline* diamond = o->find<Polyline>()) {
            const glm::vec2 c = toMap(route_.back());
            const float k = markerSize;
            diamond->points = {c + glm::vec2(0, -k), c + glm::vec2(k, 0), c + glm::vec2(0, k),
                               c + glm::vec2(-k, 0)};
        }
    segment_ = 0;
    return true;
}

size_t MiniMap::nearestSegment(glm::vec3 at) const {
    const size_t last = route_.size() - 2;
    // A vehicle drives on from where it was: look a little back and well ahead first, so a
    // road that passes near itself does not make the marker jump to its other part.
    const size_t from = segment_ > 3 ? segment_ - 3 : 0, to = std::min(last, segment_ + 40);
    size_t best = from;
    float bestDist = std::numeric_limits<float>::max();
    for (size_t i = from; i <= to; ++i)
        if (const float d = distanceTo(route_, i, at); d < bestDist) bestDist = d, best = i;
    constexpr float kLost = 40; // metres off the road near the last segment: look everywhere
    if (bestDist < kLost) return best;
    for (size_t i = 0; i <= last; ++i)
        if (const float d = distanceTo(route_, i, at); d < bestDist) bestDist = d, best = i;
    return best;
}

void MiniMap::onLateFrame() {
    if (!world().onScreen() || !fit()) return;
    if (!player_) player_ = world().findWithTag("Player");
    SceneObject* player = player_.tryGet();
    if (!player) return;
    const glm::vec3 at = player->position();
    segment_ = nearestSegment(at);
    const glm::vec3 a = route_[segment_], b = route_[segment_ + 1];
    const glm::vec3 on = glm::mix(a, b, along(a, b, at));
    float left = flatDistance(on, b);
    for (size_t i = segment_ + 1; i + 1 < route_.size(); ++i)
        left += flatDistance(route_[i], route_[i + 1]);
    metresLeft_ = left;

    if (SceneObject* o = leftLine.tryGet())
        if (Polyline* line = o->find<Polyline>()) {
            // The points ahead change only when the vehicle passes one; its own point moves.
            if (segment_ != drawnSegment_ || line->points.empty()) {
                line->points.clear();
                line->points.push_back(toMap(on));
                for (size_t i = segment_ + 1; i < route_.size(); ++i)
                    line->points.push_back(toMap(route_[i]));
                drawnSegment_ = segment_;
            }
            line->points.front() = toMap(on);
        }
    if (SceneObject* o = playerMarker.tryGet())
        if (Polyline* head = o->find<Polyline>()) {
            // The heading on the map: +Z up the screen, +X to the right.
            const glm::vec3 f = player->forward();
            glm::vec2 up{f.x, -f.z};
            up = glm::length(up) > 1e-4f ? glm::normalize(up) : glm::vec2(0, -1);
            // Off the map's frame (far from the road) the marker waits at its edge.
            const glm::vec2 c = glm::clamp(toMap(at), glm::vec2(frame_.x, frame_.y),
                                           glm::vec2(frame_.x + frame_.z, frame_.y + frame_.w));
            const glm::vec2 side{-up.y, up.x};
            const float k = markerSize;
            head->points.resize(3);
            head->points[0] = c + up * k;
            head->points[1] = c - up * (0.6f * k) + side * (0.7f * k);
            head->points[2] = c - up * (0.6f * k) - side * (0.7f * k);
        }
    if (SceneObject* o = distanceText.tryGet())
        if (Label* l = o->find<Label>()) {
            const long metres = std::lround(left);
            if (metres != shownMetres_) l->setText(std::to_string(metres) + " m");
            shownMetres_ = metres;
        }
    if (SceneObject* o = speedText.tryGet())
        if (Label* l = o->find<Label>()) {
            const VehicleController* c = player->find<VehicleController>();
            const long kmh = c ? std::lround(std::abs(c->speed())) : 0;
            if (kmh != shownSpeed_) l->setText(std::to_string(kmh) + " km/h");
            shownSpeed_ = kmh;
        }
}

} // namespace fl
