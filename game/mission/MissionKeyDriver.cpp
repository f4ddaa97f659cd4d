#include "game/mission/MissionKeyDriver.h"

#include "game/mission/GamePlayManager.h"
#include "game/mission/LevelRoute.h"
#include "game/mission/levelscript.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/RoutePlace.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace fl {
namespace {

glm::vec2 flat(glm::vec3 v) {
    return {v.x, v.z};
}

bool partOf(const SceneObject* o, const SceneObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

} // namespace

void MissionKeyDriver::describe(Schema<MissionKeyDriver>& s) {
    s.field("keyInterval", &MissionKeyDriver::keyInterval)
        .field("cruiseSpeed", &MissionKeyDriver::cruiseSpeed)
        .field("cornerGrip", &MissionKeyDriver::cornerGrip)
        .field("braking", &MissionKeyDriver::braking)
        .field("patience", &MissionKeyDriver::patience);
}

bool MissionKeyDriver::playerHasControl() const {
    const VehicleController* c = object().find<VehicleController>();
    if (!c || !c->canControl || !c->engineRunning) return false;
    if (const levelscript* story = levelscript::instance.tryGet(); story && !story->stationend)
        return false;
    const GamePlayManager* gm = GamePlayManager::instance.tryGet();
    if (!gm) return true;
    const SceneObject* canvas = gm->rccCanvas.tryGet();
    return canvas && canvas->activeInHierarchy();
}

void MissionKeyDriver::set(int k, bool down) {
    if (held_[k] == down) return;
    const double now = time().unscaledTime;
    if (now - changed_[k] < keyInterval - 1e-9) return; // a finger is not that quick
    Input* keys = world().service<Input>();
    if (!keys) return;
    if (down)
        keys->pressKey(kKey[k]);
    else
        keys->releaseKey(kKey[k]);
    shortest_ = std::min(shortest_, now - changed_[k]);
    held_[k] = down;
    changed_[k] = now;
    ++changes_;
}

void MissionKeyDriver::releaseAll() {
    Input* keys = world().service<Input>();
    for (int k = 0; k < kKeys; ++k) {
        if (held_[k] && keys) keys->releaseKey(kKey[k]);
        held_[k] = false;
    }
}

void MissionKeyDriver::onDisabled() {
    releaseAll();
    driving_ = false;
}

// Where the vehicle is along the route: near the last place, or anywhere after a jump (a
// recovery puts it back).
void MissionKeyDriver::locate(glm::vec2 p) {
    const bool jumped = glm::length(p - last_) > 10;
    last_ = p;
    const size_t from = jumped ? 0 : (seg_ > 2 ? seg_ - 2 : 0);
    const size_t to = jumped ? route_.size() - 1 : std::min(route_.size() - 1, seg_ + 12);
    RoutePlace best{seg_};
    nearerOnRoute(flatRoute_, from, to, p, best);
    seg_ = best.segment;
    at_ = along_[seg_] + best.t * (along_[seg_ + 1] - along_[seg_]);
}

// What a driver reads from the road ahead: slow enough for each bend and for the finish.
float MissionKeyDriver::speedLimit(float v) const {
    float limit = cruiseSpeed / 3.6f;
    const float horizon = v * v / (2 * braking) + 30;
    for (size_t i = seg_ + 1; i + 1 < route_.size(); ++i) {
        const float d = along_[i] - at_;
        if (d > horizon) break;
        const glm::vec2 in = flat(route_[i] - route_[i - 1]), out = flat(route_[i + 1] - route_[i]);
        const float li = glm::length(in), lo = glm::length(out);
        if (li < 1e-3f || lo < 1e-3f) continue;
        const float turn = std::acos(std::clamp(glm::dot(in, out) / (li * lo), -1.0f, 1.0f));
        if (turn < 1e-3f) continue;
        const float corner = std::sqrt(cornerGrip * 0.5f * (li + lo) / turn);
        limit = std::min(limit, std::sqrt(corner * corner + 2 * braking * std::max(0.0f, d - 6)));
    }
    const float left = along_.back() - at_;
    return std::min(limit, std::sqrt(2 * braking * std::max(0.0f, left - 2)) + 1.5f);
}

// A car in its path ahead along the route: slow down to stop short of it. A car that has
// pulled aside, or drives the other way in its own lane, is passed.
float MissionKeyDriver::trafficLimit() {
    const SceneObject& me = object();
    const BoxCollider* box = me.find<BoxCollider>();
    const float gap = traffic_.gapAhead(world(), flatRoute_, along_, seg_, at_, flat(me.position()),
                                        box ? box->size.x / 2 : 1.25f, 40);
    return gap > 1e8f ? 1e9f : std::sqrt(2 * braking * std::max(0.0f, gap - 10));
}

bool MissionKeyDriver::visible(glm::vec3 from, glm::vec3 to) const {
    const PhysicsWorld* physics = world().service<PhysicsWorld>();
    if (!physics) return true;
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len < 1e-3f) return true;
    const auto hit = physics->raycast(from, d / len, len);
    return !hit || partOf(hit->object, object()) ||
           (hit->object && hit->object->compareTag("TrafficCar"));
}

void MissionKeyDriver::onFrame() {
    if (done_) return;
    if (!driving_) {
        if (!playerHasControl()) return;
        const LevelRoute* route = LevelRoute::active(world());
        if (!route || route->waypoints.size() < 2) {
            Log::info("autopilot: the level has no route to drive by the keys; keys left up");
            releaseAll();
            done_ = true;
            return;
        }
        route_.clear();
        flatRoute_.clear();
        along_.clear();
        for (const glm::vec3& p : route->waypoints) {
            if (!route_.empty() && glm::length(flat(p - route_.back())) < 0.01f) continue;
            along_.push_back(route_.empty() ? 0
                                            : along_.back() + glm::length(flat(p - route_.back())));
            route_.push_back(p);
            flatRoute_.push_back(flat(p));
        }
        if (route_.size() < 2) {
            Log::info("autopilot: the level has no route to drive by the keys; keys left up");
            done_ = true;
            return;
        }
        seg_ = 0;
        last_ = flat(object().position()) + glm::vec2(1e3f); // look along the whole route
        driving_ = true;
        Log::info("autopilot: driving by the keys, " + std::to_string(std::lround(along_.back())) +
                  " m to the finish");
    }
    if (!playerHasControl()) { // the finish took the vehicle over, or the pause
        releaseAll();
        const VehicleController* c = object().find<VehicleController>();
        if (c && !c->canControl) {
            driving_ = false;
            done_ = true;
            Log::info("autopilot: the finish has the vehicle");
        }
        return;
    }
    const VehicleController& c = object().get<VehicleController>();
    const glm::vec3 pos3 = object().position();
    const glm::vec2 pos = flat(pos3);
    locate(pos);
    const float v = c.speed() / 3.6f;

    // The farthest route point ahead within a look that grows with speed, which the driver sees
    // from the cab.
    const float look = std::clamp(6 + 0.6f * std::abs(v), 10.0f, 22.0f);
    const glm::vec3 eye = pos3 + glm::vec3(0, 1.8f, 0);
    size_t target = std::min(seg_ + 1, route_.size() - 1);
    for (size_t j = seg_ + 1; j < route_.size() && along_[j] - at_ <= look; ++j)
        if (along_[j] - at_ > 4 && visible(eye, route_[j] + glm::vec3(0, 1.2f, 0))) target = j;
    const glm::vec2 fwd = glm::normalize(flat(object().forward()) + glm::vec2(1e-6f, 0));
    const glm::vec2 right(fwd.y, -fwd.x);
    const glm::vec2 d = flat(route_[target]) - pos;
    const float x = glm::dot(d, right), z = glm::dot(d, fwd);
    // The wheels it wants (the arc through the point) against the wheels it has: a key held
    // turns them that way, a key let go lets them come back to the middle.
    const float curvature = 2 * x / std::max(x * x + z * z, 1.0f);
    // A point beside or behind it (turned about, or put back facing along the route): full lock.
    const float want = z < std::abs(x) * 0.5f ? (x >= 0 ? 90.0f : -90.0f)
                                              : glm::degrees(std::atan(c.wheelBase * curvature));
    const float have = c.steerAngle();
    const bool turnRight = want > 1.5f && have < want, turnLeft = want < -1.5f && have > want;
    set(kRight, turnRight);
    set(kLeft, turnLeft);
    if (turnRight) set(kLeft, false);
    if (turnLeft) set(kRight, false);

    // Speed: throttle up to the limit, brake well above it.
    const float limit = std::min(speedLimit(std::abs(v)), trafficLimit());
    const double now = time().time;
    const float left = along_.back() - at_;
    // Held up: no ground gained along the route for a while (a car that stays in the way, a
    // wall, stuck off the road): R, and the recovery puts it back. Put back behind, it starts
    // counting again.
    if (progressSince_ < 0 || at_ > progressAt_ + 2 || at_ < progressAt_ - 5 || left <= 10) {
        progressAt_ = at_;
        progressSince_ = now;
    }
    if (held_[kReset]) set(kReset, false);
    if (now - progressSince_ > patience) {
        set(kReset, true);
        progressSince_ = -1;
    }
    const float target_v = limit;
    if (v < target_v - 0.5f) {
        set(kDown, false);
        set(kUp, true);
    } else if (v > target_v + 2.5f) {
        set(kUp, false);
        set(kDown, v > 1);
    } else {
        set(kUp, v < target_v);
        set(kDown, false);
    }
}

} // namespace fl
