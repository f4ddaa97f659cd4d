#include "game/mission/VehicleRecovery.h"

#include "game/mission/GamePlayManager.h"
#include "game/mission/LevelRoute.h"
#include "game/mission/UIManager.h"
#include "game/mission/levelscript.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace fl {
namespace {

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0, v.z};
}

bool partOf(const SceneObject* o, const SceneObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

} // namespace

void VehicleRecovery::describe(Schema<VehicleRecovery>& s) {
    s.field("stuckSeconds", &VehicleRecovery::stuckSeconds)
        .field("tippedSeconds", &VehicleRecovery::tippedSeconds)
        .field("headway", &VehicleRecovery::headway)
        .field("clearRadius", &VehicleRecovery::clearRadius);
    s.op("Reset", &VehicleRecovery::Reset);
}

bool VehicleRecovery::playerDriving(const SceneObject& vehicle) const {
    const VehicleController* c = vehicle.find<VehicleController>();
    if (!c || !c->canControl || !c->engineRunning || !vehicle.activeInHierarchy()) return false;
    if (const UIManager* hud = UIManager::instance.tryGet())
        if (hud->isPause || hud->isGameCompleted || hud->gameOver || hud->deadDely ||
            hud->hitGameOver)
            return false;
    // The drive begins when the station cutscene has ended (the kit's controls are on screen
    // for a moment at the start, before the opening takes the screen).
    if (const levelscript* story = levelscript::instance.tryGet(); story && !story->stationend)
        return false;
    if (const GamePlayManager* gm = GamePlayManager::instance.tryGet()) {
        const SceneObject* canvas = gm->rccCanvas.tryGet();
        return canvas && canvas->activeInHierarchy();
    }
    return true;
}

void VehicleRecovery::restart(const SceneObject& vehicle) {
    stuck_ = tipped_ = 0;
    idle_ = 2;
    mark_ = vehicle.position();
    markAlong_ = progress(vehicle.position());
}

// How far along the level's route `p` is (metres), near the last place found; a place far off
// the route's line is looked for along the whole route. Without a route: 0.
float VehicleRecovery::progress(glm::vec3 p) {
    const LevelRoute* route = route_.tryGet();
    if (!route || !route->object().activeInHierarchy()) {
        LevelRoute* found = LevelRoute::active(world());
        route_ = found ? Ref<LevelRoute>(*found) : Ref<LevelRoute>();
        route = found;
        routeAlong_.clear();
    }
    if (!route || route->waypoints.size() < 2) return 0;
    const auto& pts = route->waypoints;
    if (routeAlong_.size() != pts.size()) {
        routeAlong_.assign(pts.size(), 0);
        for (size_t i = 1; i < pts.size(); ++i)
            routeAlong_[i] = routeAlong_[i - 1] + glm::length(flat(pts.at(i) - pts.at(i - 1)));
        segment_ = 0;
        searchAll_ = true;
    }
    const size_t last = pts.size() - 2;
    float at = 0;
    auto search = [&](size_t from, size_t to) {
        float best = 1e30f;
        for (size_t i = from; i <= to; ++i) {
            const glm::vec3 a = flat(pts.at(i)), ab = flat(pts.at(i + 1)) - a;
            const float ll = glm::dot(ab, ab);
            const float t = ll > 0 ? std::clamp(glm::dot(flat(p) - a, ab) / ll, 0.0f, 1.0f) : 0;
            const float d = glm::length(flat(p) - (a + ab * t));
            if (d < best) {
                best = d;
                segment_ = i;
                at = routeAlong_[i] + t * (routeAlong_[i + 1] - routeAlong_[i]);
            }
        }
        return best;
    };
    segment_ = std::min(segment_, last);
    if (!searchAll_)
        searchAll_ = search(segment_ > 6 ? segment_ - 6 : 0, std::min(last, segment_ + 6)) > 20;
    if (searchAll_) {
        search(0, last);
        searchAll_ = false;
    }
    return at;
}

void VehicleRecovery::Reset() {
    SceneObject* vehicle = world().findWithTag("Player");
    if (vehicle && playerDriving(*vehicle)) recover(*vehicle, "asked for");
}

void VehicleRecovery::onFrame() {
    // The vehicle is looked up only while there is none: the look-up walks the scene.
    SceneObject* vehicle = watched_.tryGet();
    if (!vehicle || !vehicle->activeInHierarchy()) {
        vehicle = world().findWithTag("Player");
        if (!vehicle) return;
        watched_ = Ref<SceneObject>(*vehicle);
        restart(*vehicle);
    }
    if (!playerDriving(*vehicle)) {
        restart(*vehicle);
        return;
    }
    const Input* keys = world().service<Input>();
    if (keys && keys->keyDown(Key::R)) {
        recover(*vehicle, "asked for");
        return;
    }
    const float dt = time().deltaTime;
    tipped_ = vehicle->up().y < 0.5f ? tipped_ + dt : 0; // 60° over or more
    const VehicleController& c = vehicle->get<VehicleController>();
    // Trying to drive: the throttle, or the brake that reverses at a standstill (backing off and
    // trying again, to and fro, is no headway either).
    // Headway is ground gained along the route: wedged, creeping along a wall, or driving
    // off the wrong way all count as none. Trying means a pedal pressed within the last second
    // (a player pumps the throttle when stuck); a second with both let go is waiting.
    const bool pressed = c.inputs().throttle >= 0.5f || c.inputs().brake >= 0.5f;
    idle_ = pressed ? 0 : idle_ + dt;
    const bool onRoute = route_.alive() && route_->waypoints.size() >= 2;
    const float along = progress(vehicle->position());
    const bool gained = onRoute ? along - markAlong_ > headway
                                : glm::length(flat(vehicle->position() - mark_)) > headway;
    if (gained || idle_ > 1) {
        stuck_ = 0;
        mark_ = vehicle->position();
        markAlong_ = along;
    } else {
        stuck_ += dt;
    }
    if (tipped_ >= tippedSeconds)
        recover(*vehicle, "on its side or roof");
    else if (stuck_ >= stuckSeconds)
        recover(*vehicle, "no headway");
}

// Something stands on the point (a wall, a rock, a wreck): rays down onto the vehicle's
// footprint meet it above the road. Traffic does not count: it is cleared.
bool VehicleRecovery::blocked(const SceneObject& vehicle, glm::vec3 point,
                              glm::vec3 heading) const {
    const PhysicsWorld* physics = world().service<PhysicsWorld>();
    if (!physics) return false;
    const BoxCollider* box = vehicle.find<BoxCollider>();
    const glm::vec3 half = box ? box->size * 0.5f : glm::vec3(1.25f, 1.5f, 3.0f);
    const glm::vec3 right(heading.z, 0, -heading.x);
    const float top = 2 * half.y + 1;
    for (float x : {-1.0f, 0.0f, 1.0f})
        for (float z : {-1.0f, 0.0f, 1.0f}) {
            const glm::vec3 from =
                point + right * (x * half.x) + heading * (z * half.z) + glm::vec3(0, top, 0);
            auto hit = physics->raycast(from, {0, -1, 0}, top);
            if (!hit || !hit->object || hit->point.y < point.y + 0.4f) continue;
            if (partOf(hit->object, vehicle) || hit->object->compareTag("TrafficCar")) continue;
            return true;
        }
    return false;
}

bool VehicleRecovery::recover(SceneObject& vehicle, const char* why) {
    const LevelRoute* route = LevelRoute::active(world());
    if (!route || route->waypoints.size() < 2) {
        if (!noRouteSaid_)
            Log::info("VehicleRecovery: the level has no route to put the vehicle back on");
        noRouteSaid_ = true;
        restart(vehicle);
        return false;
    }
    const auto& pts = route->waypoints;
    const size_t n = pts.size();
    // The segment nearest to the vehicle; its first point is the one behind it.
    const glm::vec3 here = vehicle.position();
    size_t k = 0;
    float best = 1e30f;
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec3 a = flat(pts.at(i)), ab = flat(pts.at(i + 1)) - a;
        const float ll = glm::dot(ab, ab);
        const float t = ll > 0 ? std::clamp(glm::dot(flat(here) - a, ab) / ll, 0.0f, 1.0f) : 0;
        const float d = glm::length(flat(here) - (a + ab * t));
        if (d < best) {
            best = d;
            k = i;
        }
    }
    auto headingAt = [&](size_t i) {
        const glm::vec3 d =
            i + 1 < n ? flat(pts.at(i + 1) - pts.at(i)) : flat(pts.at(i) - pts.at(i - 1));
        return glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec3(0, 0, 1);
    };
    const size_t first = k;
    while (k + 1 < n && blocked(vehicle, pts.at(k), headingAt(k))) ++k;
    const glm::vec3 point = pts.at(k), heading = headingAt(k);
    vehicle.setPose(point + glm::vec3(0, 0.1f, 0),
                    glm::angleAxis(std::atan2(heading.x, heading.z), glm::vec3(0, 1, 0)));
    if (RigidBody* body = vehicle.find<RigidBody>()) {
        body->setVelocity(glm::vec3(0));
        body->setAngularVelocity(glm::vec3(0));
    }
    int cleared = 0;
    for (TrafficSpawner* spawner : world().findComponents<TrafficSpawner>())
        cleared += spawner->clearAround(point, clearRadius);
    ++recoveries_;
    restart(vehicle);
    Log::info(std::string("VehicleRecovery: ") + why + ": back on the route at point " +
              std::to_string(k) + (k != first ? " (the nearer one is taken)" : "") + ", " +
              std::to_string(cleared) + " cars cleared");
    return true;
}

} // namespace fl
