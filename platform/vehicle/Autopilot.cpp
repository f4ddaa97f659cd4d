#include "platform/vehicle/Autopilot.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/vehicle/Gamepad.h"
#include "platform/vehicle/RoutePlace.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace fl {
namespace {

glm::vec2 flat(glm::vec3 v) {
    // Height is dropped; from here on a vec2's y holds world z.
    return {v.x, v.z};
}

} // namespace

void Autopilot::describe(Schema<Autopilot>& s) {
    s.field("route", &Autopilot::route)
        .field("cruiseSpeed", &Autopilot::cruiseSpeed)
        .field("cornerGrip", &Autopilot::cornerGrip)
        .field("braking", &Autopilot::braking)
        .field("arrivalRadius", &Autopilot::arrivalRadius);
}

void Autopilot::setRoute(const List<glm::vec3>& points) {
    route = points;
    // Before the start the route is only stored, and onStart picks it up later.
    if (started()) onStart();
}

void Autopilot::onStart() {
    arrived_ = false;
    stuck_ = reversing_ = 0;
    pts_.clear();
    along_.clear();
    corners_.clear();
    for (const glm::vec3& p : route) {
        const glm::vec2 q = flat(p);
        if (!pts_.empty() && glm::length(q - pts_.back()) < 0.01f) continue;
        along_.push_back(pts_.empty() ? 0 : along_.back() + glm::length(q - pts_.back()));
        pts_.push_back(q);
    }
    if (pts_.size() < 2) {
        Log::error("Autopilot on \"" + object().name() + "\": the route needs two points or more");
        setEnabled(false);
        return;
    }
    seg_ = 0;
    advance(flat(object().position()));
}

void Autopilot::advance(glm::vec2 p) {
    // The nearest segment a little behind or ahead of the last one: a route may pass close to
    // itself, so the search stays local.
    RoutePlace best{seg_};
    nearerOnRoute(pts_, seg_ > 2 ? seg_ - 2 : 0, std::min(pts_.size() - 1, seg_ + 12), p, best);
    // Far off the nearby stretch (thrown, or put back elsewhere): the whole route is looked at.
    if (best.distance > 15) nearerOnRoute(pts_, 0, pts_.size() - 1, p, best);
    seg_ = best.segment;
    at_ = along_[seg_] + best.t * (along_[seg_ + 1] - along_[seg_]);
    remaining_ = along_.back() - at_;
}

glm::vec2 Autopilot::pointAhead(glm::vec2, float ahead) const {
    const float s = at_ + ahead;
    // Near the end the aim stays on the last point.
    if (s >= along_.back()) return pts_.back();
    size_t i = seg_;
    while (i + 1 < pts_.size() - 1 && along_[i + 1] < s) ++i;
    const float len = along_[i + 1] - along_[i];
    const float t = len > 0 ? (s - along_[i]) / len : 0;
    return pts_[i] + (pts_[i + 1] - pts_[i]) * std::clamp(t, 0.0f, 1.0f);
}

// The speed each bend of the route allows (none where it runs straight on), worked out once
// per route and grip rather than at every step.
void Autopilot::measureBends() const {
    corners_.assign(pts_.size(), -1.0f);
    for (size_t i = 1; i + 1 < pts_.size(); ++i) {
        const glm::vec2 in = pts_[i] - pts_[i - 1], out = pts_[i + 1] - pts_[i];
        const float li = glm::length(in), lo = glm::length(out);
        const float c = std::clamp(glm::dot(in, out) / (li * lo), -1.0f, 1.0f);
        const float turn = std::acos(c);
        if (turn < 1e-3f) continue;
        const float curvature = turn / (0.5f * (li + lo));
        corners_[i] = std::sqrt(cornerGrip / curvature);
    }
    cornersGrip_ = cornerGrip;
}

float Autopilot::speedLimitAhead(float v) const {
    if (corners_.size() != pts_.size() || cornersGrip_ != cornerGrip) measureBends();
    float limit = cruiseSpeed / 3.6f;
    const float horizon = v * v / (2 * braking) + 30;
    for (size_t i = seg_ + 1; i + 1 < pts_.size(); ++i) {
        const float d = along_[i] - at_;
        if (d > horizon) break;
        const float corner = corners_[i];
        if (corner < 0) continue;
        const float room = std::max(0.0f, d - 4);
        limit = std::min(limit, std::sqrt(corner * corner + 2 * braking * room));
    }
    // Come to rest at the last point.
    limit = std::min(limit, std::sqrt(2 * braking * std::max(0.0f, remaining_ - 1.0f)) + 0.5f);
    return limit;
}

// Slows behind a car in its path ahead along the route, and stops short of one that stands
// there; a car that has pulled aside is passed.
float Autopilot::trafficLimit(const VehicleController& c) const {
    const SceneObject& me = c.object();
    const BoxCollider* box = me.find<BoxCollider>();
    const float gap = traffic_.gapAhead(world(), pts_, along_, seg_, at_, flat(me.position()),
                                        box ? box->size.x / 2 : 1.25f, 45);
    return gap > 1e8f ? 1e9f : std::sqrt(2 * braking * std::max(0.0f, gap - 9));
}

void Autopilot::onFixedStep() {
    VehicleController* c = object().find<VehicleController>();
    Gamepad* pad = world().service<Gamepad>();
    if (!c || !pad) {
        Log::error("Autopilot on \"" + object().name() +
                   "\": needs a VehicleController on its object and a Gamepad in the world");
        setEnabled(false);
        return;
    }
    const float dt = time().fixedDeltaTime;
    const glm::vec2 pos = flat(object().position());
    advance(pos);
    const float v = c->speed() / 3.6f;
    Gamepad::State s;
    // arrived_ latches: the handbrake stays on even if the vehicle is pushed away, until onStart
    // runs again.
    if (arrived_ || remaining_ < arrivalRadius || glm::length(pts_.back() - pos) < arrivalRadius) {
        arrived_ = true;
        s.handbrake = true;
        pad->setState(s);
        return;
    }

    // Pure pursuit: the arc through a point a speed-dependent distance down the route.
    const float look = std::clamp(5 + 0.45f * std::abs(v), 6.0f, 16.0f);
    // At 10 m/s the reach is 5 + 4.5 = 9.5 m; a longer one at speed steadies the steering.
    const glm::vec2 aim = pointAhead(pos, look);
    const glm::vec2 fwd = glm::normalize(flat(object().forward()) + glm::vec2(1e-6f, 0));
    const glm::vec2 right(fwd.y, -fwd.x);
    const glm::vec2 d = aim - pos;
    const float x = glm::dot(d, right), z = glm::dot(d, fwd);
    // Curvature of the circle that leaves along the heading and passes through the aim: 2 m right
    // and 6 m ahead gives 4 / 40 = 0.1, a 10 m radius. The floor avoids dividing by zero on top of
    // the aim.
    const float curvature = 2 * x / std::max(x * x + z * z, 1e-3f);
    const float angle = glm::degrees(std::atan(c->wheelBase * curvature));
    // Turns the wheel angle into a share of the current steering limit, so 14 degrees of 35 gives
    // 0.4.
    s.steer = std::clamp(angle / std::max(c->steerLimit(), 1.0f), -1.0f, 1.0f);

    const float target = std::min(speedLimitAhead(std::abs(v)), trafficLimit(*c));
    const float err = target - v;
    // Full throttle comes from 2.25 m/s below the target. Up to 1 m/s above it the car coasts, so
    // throttle and brake do not alternate.
    if (err > 0)
        s.throttle = std::clamp(0.4f * err + 0.1f, 0.0f, 1.0f);
    else if (err < -1.0f && v > 1.5f)
        s.brake = std::clamp(-0.3f * err, 0.0f, 1.0f);

    // Wedged against something: back off a little, wheels the other way, then try again.
    if (reversing_ > 0) {
        reversing_ -= dt;
        // Discards the throttle and steering worked out above for as long as the backing off
        // lasts.
        s = Gamepad::State{};
        s.brake = 1;
        s.steer = x > 0 ? -1.0f : 1.0f;
    } else if (s.throttle > 0.5f && std::abs(v) < 0.4f) {
        // Time counts only while more than half throttle yields almost no movement. Waiting behind
        // a stopped car asks for no throttle, so it is not taken for being stuck.
        stuck_ += dt;
        if (stuck_ > 2.5f) {
            stuck_ = 0;
            reversing_ = 1.5f;
        }
    } else {
        // The 2.5 s must be unbroken; any other step starts the count again.
        stuck_ = 0;
    }
    pad->setState(s);
}

void Autopilot::release() {
    // onFixedStep may have disabled the autopilot because there is no Gamepad, so the service is
    // checked again here.
    if (Gamepad* pad = world().service<Gamepad>()) pad->release();
}

void Autopilot::onDisabled() {
    release();
}

void Autopilot::onDestroyed() {
    release();
}

} // namespace fl
