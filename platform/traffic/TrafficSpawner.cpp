#include "platform/traffic/TrafficSpawner.h"

#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficPath.h"
#include "platform/traffic/TrafficSettings.h"

#include <algorithm>
#include <cmath>

namespace fl {
namespace {

constexpr float kAccel = 2.5f;     // m/s²
constexpr float kBrake = 7.0f;     // m/s²
constexpr float kStopMargin = 4;   // metres kept to whatever stands ahead, bumper to bumper
constexpr float kLookAhead = 30;   // metres a car looks down its lane
constexpr float kSideSpeed = 1.8f; // m/s a car moves across the road giving way
constexpr float kLongestWait = 8;  // seconds a car waits aside for a vehicle
constexpr float kKeepOut = 15;
constexpr float kTurnOffGap =
    6; // metres between bumpers     // metres around the player's vehicle where no car appears

glm::quat facing(glm::vec3 heading) {
    return glm::angleAxis(std::atan2(heading.x, heading.z), glm::vec3(0, 1, 0));
}

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0, v.z};
}

// Half the width and half the length of an object's box, or `fallback`.
glm::vec2 footprint(const SceneObject& o, glm::vec2 fallback) {
    const BoxCollider* box = o.find<BoxCollider>();
    return box ? glm::vec2(box->size.x, box->size.z) * 0.5f : fallback;
}

} // namespace

void TrafficSpawner::describe(Schema<TrafficSpawner>& s) {
    s.field("carTemplates", &TrafficSpawner::carTemplates)
        .field("maxCars", &TrafficSpawner::maxCars)
        .field("radius", &TrafficSpawner::radius)
        .field("minDistance", &TrafficSpawner::minDistance)
        .field("spacing", &TrafficSpawner::spacing)
        .field("yieldRange", &TrafficSpawner::yieldRange);
}

void TrafficSpawner::onStart() {
    const TrafficSettings* settings = world().service<TrafficSettings>();
    rng_.seed(settings ? settings->seed : 1u);
    nextCheck_ = 0;
}

void TrafficSpawner::onDestroyed() {
    for (Car& c : cars_) world().destroy(c.object);
    cars_.clear();
}

int TrafficSpawner::clearAround(glm::vec3 point, float distance) {
    int gone = 0;
    std::erase_if(cars_, [&](const Car& c) {
        SceneObject* o = c.object.tryGet();
        if (o && glm::length(o->position() - point) > distance) return false;
        if (o) world().destroy(*o);
        ++gone;
        return true;
    });
    return gone;
}

void TrafficSpawner::gatherVehicles() {
    vehicles_.clear();
    for (size_t i = 0; i < players_.size(); ++i) {
        const SceneObject* p = players_[i].tryGet();
        if (!p || !p->activeInHierarchy()) continue;
        glm::vec3 f = flat(p->forward());
        // On its nose or its tail the vehicle has no way: its up stands in.
        if (glm::length(f) < 0.2f) f = flat(p->up());
        f = glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0, 0, 1);
        vehicles_.push_back(
            {p->position(), f, glm::vec3(f.z, 0, -f.x), playerSizes_[i].x, playerSizes_[i].y});
    }
}

// The free road ahead of a car, bumper to bumper: the nearest car of its lane, or the player's
// vehicle wherever it stands across the car's way (its front, middle and rear are looked at).
float TrafficSpawner::gapAhead(const Car& car, glm::vec3 pos, glm::vec3 fwd) const {
    float gap = kLookAhead;
    for (const Car& o : cars_) {
        if (&o == &car || o.path != car.path || o.direction != car.direction) continue;
        const float d = (o.at - car.at) * static_cast<float>(car.direction);
        if (d > 0) gap = std::min(gap, d - car.halfLength - o.halfLength);
    }
    const glm::vec3 right(fwd.z, 0, -fwd.x);
    for (const Vehicle& v : vehicles_) {
        const float reach = v.halfLength - v.halfWidth;
        for (float k : {-1.0f, 0.0f, 1.0f}) {
            const glm::vec3 rel = v.position + v.forward * (k * reach) - pos;
            const float ahead = glm::dot(rel, fwd);
            // Wider than the two bodies: no car squeezes past abreast of it.
            if (ahead > -car.halfLength &&
                std::abs(glm::dot(rel, right)) < car.halfWidth + v.halfWidth + 0.3f)
                gap = std::min(gap, ahead - car.halfLength - v.halfWidth);
        }
    }
    return gap;
}

bool TrafficSpawner::giveWay(const Car& car, const TrafficPath& path, glm::vec3 pos,
                             const Vehicle& v, float& shift, bool& clear) const {
    if (yieldRange <= 0) return false;
    const glm::vec3 d = flat(pos - v.position);
    if (glm::dot(d, d) > (yieldRange + 20) * (yieldRange + 20)) return false;
    const float ahead = glm::dot(d, v.forward);
    if (ahead > yieldRange || ahead < -(v.halfLength + car.halfLength + 3)) return false;
    // The vehicle's place on this road: the line's point abreast of it, found from the car's.
    const float dir = static_cast<float>(car.direction);
    glm::vec3 centre, heading, right;
    path.frame(car.at, car.direction, centre, heading, right);
    float at = car.at - dir * glm::dot(d, heading);
    for (int i = 0; i < 2; ++i) {
        path.frame(at, car.direction, centre, heading, right);
        at += dir * glm::dot(flat(v.position - centre), heading);
    }
    path.frame(at, car.direction, centre, heading, right);
    // Only where the road runs straight between them: in a bend the two ways cross, and a car
    // that moves over there only ends up in the way.
    if (std::abs(glm::dot(v.forward, heading)) < 0.97f) return false;
    glm::vec3 carCentre, carHeading, carRight;
    path.frame(car.at, car.direction, carCentre, carHeading, carRight);
    if (glm::dot(carHeading, heading) < 0.97f) return false;
    const glm::vec3 off = flat(v.position - centre);
    if (std::abs(glm::dot(off, heading)) > 3) return false; // past an end of this road
    const float side = glm::dot(off, right); // the vehicle, right of the line in the car's way
    const float kerb = path.kerb();
    if (std::abs(side) > kerb + v.halfWidth) return false; // on another road
    const float lane = path.laneOffset;
    const float reach = v.halfWidth + kClearance + car.halfWidth;
    clear = std::abs(lane - side) >= reach;
    if (clear) return true;
    // Aside to its kerb, or (standing, well ahead) towards the middle. A moving car with no
    // room at its kerb keeps its way, and the vehicle follows it as any car.
    const float limit = kerb - car.halfWidth - 0.1f;
    const float toRight = side + reach, toLeft = side - reach;
    const bool canRight = toRight <= limit, canLeft = toLeft >= -limit;
    const bool rightOfIt = lane + car.shift >= side;
    const bool wellAhead = ahead > v.halfLength + car.halfLength + 4;
    const bool standing = car.speed < 0.5f || car.shift < -0.05f;
    float place;
    if (rightOfIt && canRight)
        place = toRight;
    else if (!rightOfIt && canLeft)
        place = toLeft;
    else if (canLeft && wellAhead && standing)
        place = toLeft;
    else
        return false;
    shift = place - lane;
    return true;
}

// A car still in the vehicle's way just ahead of it (it found no room, or the vehicle came
// round a bend onto it) turns off the road: it goes, rather than block or be pushed.
bool TrafficSpawner::inTheWay(const Car& car, glm::vec3 pos) const {
    if (yieldRange <= 0) return false;
    for (const Vehicle& v : vehicles_) {
        const glm::vec3 d = flat(pos - v.position);
        const float ahead = glm::dot(d, v.forward);
        if (ahead < 0 || ahead > v.halfLength + car.halfLength + kTurnOffGap) continue;
        if (std::abs(glm::dot(d, v.right)) < v.halfWidth + car.halfWidth + 0.3f) return true;
    }
    return false;
}

void TrafficSpawner::onFixedStep() {
    const float dt = time().fixedDeltaTime;
    if (cars_.empty()) return;
    gatherVehicles();
    std::erase_if(cars_, [&](const Car& c) {
        SceneObject* o = c.object.tryGet();
        if (!o || !inTheWay(c, o->position())) return false;
        world().destroy(*o);
        ++turnedOff_;
        return true;
    });
    for (Car& c : cars_) {
        SceneObject* o = c.object.tryGet();
        const TrafficPath* path = c.path.tryGet();
        if (!o || !path) continue;
        const float cruise = path->speed / 3.6f;
        glm::vec3 centre, heading, right;
        path->frame(c.at, c.direction, centre, heading, right);
        const glm::vec3 pos = centre + right * (path->laneOffset + c.shift);

        float target = 0;
        c.yielding = false;
        c.holdOff = std::max(0.0f, c.holdOff - dt);
        for (const Vehicle& v : vehicles_) {
            if (c.holdOff > 0) break;
            float shift = 0;
            bool clear = true;
            if (!giveWay(c, *path, pos, v, shift, clear) || clear) continue;
            if (!c.yielding || std::abs(shift) > std::abs(target)) target = shift;
            c.yielding = true;
        }
        const float before = c.shift;
        const float step = kSideSpeed * dt;
        const float next = c.shift + std::clamp(target - c.shift, -step, step);
        // Never sideways into the vehicle: a step that closes in on it while abreast waits.
        if (!closesIn(c, pos, pos + right * (next - c.shift), heading)) c.shift = next;

        const float room = std::max(0.0f, gapAhead(c, pos, heading) - kStopMargin);
        float wanted = std::min(cruise, std::sqrt(2 * kBrake * room));
        if (c.yielding) {
            wanted = 0; // it stops where it pulls aside
            // A vehicle that does not come (it waits too, or stands) is not waited for forever.
            c.waited += dt;
            if (c.waited > kLongestWait) {
                c.holdOff = 10;
                c.waited = 0;
            }
        } else {
            c.waited = 0;
        }
        c.speed = wanted > c.speed ? std::min(wanted, c.speed + kAccel * dt)
                                   : std::max(wanted, c.speed - kBrake * dt);
        c.at += c.speed * dt * static_cast<float>(c.direction);
        path->frame(c.at, c.direction, centre, heading, right);
        // Pulling aside turns the nose a little that way.
        const glm::vec3 way = heading * std::max(c.speed, 2.0f) + right * ((c.shift - before) / dt);
        o->setPose(centre + right * (path->laneOffset + c.shift), facing(way));
    }
}

bool TrafficSpawner::closesIn(const Car& car, glm::vec3 from, glm::vec3 to, glm::vec3 fwd) const {
    const glm::vec3 right(fwd.z, 0, -fwd.x);
    for (const Vehicle& v : vehicles_) {
        const float reach = v.halfLength - v.halfWidth;
        for (float k : {-1.0f, 0.0f, 1.0f}) {
            const glm::vec3 q = v.position + v.forward * (k * reach);
            const glm::vec3 a = flat(q - from), b = flat(q - to);
            if (std::abs(glm::dot(b, fwd)) > car.halfLength + v.halfWidth + 0.6f) continue;
            const float sideNow = std::abs(glm::dot(a, right)),
                        sideThen = std::abs(glm::dot(b, right));
            if (sideThen < sideNow && sideThen < car.halfWidth + v.halfWidth + 0.6f) return true;
        }
    }
    return false;
}

bool TrafficSpawner::inPath(glm::vec3 p, float halfWidth) const {
    for (const Vehicle& v : vehicles_) {
        const glm::vec3 d = flat(p - v.position);
        if (glm::length(d) < kKeepOut) return true;
        const float ahead = glm::dot(d, v.forward);
        if (yieldRange > 0 && ahead > -(v.halfLength + 10) && ahead < yieldRange + 20 &&
            std::abs(glm::dot(d, v.right)) < v.halfWidth + kClearance + halfWidth + 0.5f)
            return true;
    }
    return false;
}

void TrafficSpawner::onFrame() {
    if (time().time < nextCheck_) return;
    nextCheck_ = time().time + 0.25;
    players_.clear();
    playerSizes_.clear();
    world().forEachWithTag("Player", [&](SceneObject& p) {
        players_.emplace_back(&p);
        playerSizes_.push_back(footprint(p, {1.25f, 3.0f}));
    });
    gatherVehicles();
    removeFar();
    spawn();
}

void TrafficSpawner::removeFar() {
    const glm::vec3 here = object().position();
    std::erase_if(cars_, [&](const Car& c) {
        SceneObject* o = c.object.tryGet();
        const TrafficPath* path = c.path.tryGet();
        bool gone = !o || !path || !path->object().activeInHierarchy();
        if (!gone) {
            const bool atEnd = c.direction > 0 ? c.at >= path->length() - 1 : c.at <= 1;
            gone = atEnd || glm::length(o->position() - here) > radius * 1.25f;
        }
        if (gone && o) world().destroy(*o);
        return gone;
    });
}

void TrafficSpawner::spawn() {
    if (static_cast<int>(cars_.size()) >= maxCars || carTemplates.empty()) return;
    std::vector<TrafficPath*> paths = world().findComponents<TrafficPath>();
    std::erase_if(paths, [](const TrafficPath* p) { return p->length() < 1; });
    if (paths.empty()) return;
    const glm::vec3 here = object().position();
    std::uniform_real_distribution<float> unit(0, 1);
    for (int tries = 0; tries < 8 && static_cast<int>(cars_.size()) < maxCars; ++tries) {
        TrafficPath& path = *paths[rng_() % paths.size()];
        // A point of the road inside the ring around the spawner.
        float side = 0;
        const float near = path.nearest(here, &side);
        if (side > radius) continue;
        const float reach = std::sqrt(std::max(0.0f, radius * radius - side * side));
        const float at = std::clamp(near + (unit(rng_) * 2 - 1) * reach, 2.0f, path.length() - 2);
        const int direction = rng_() % 2 ? 1 : -1;
        glm::vec3 p, heading;
        path.sample(at, direction, p, heading);
        const float dist = glm::length(p - here);
        if (dist > radius || dist < minDistance) continue;
        bool crowded = false;
        for (const Car& c : cars_)
            if (c.path == &path && c.direction == direction && std::abs(c.at - at) < spacing)
                crowded = true;
        if (crowded) continue;
        const SceneObject* original =
            carTemplates[static_cast<size_t>(rng_() % carTemplates.size())].tryGet();
        if (!original) continue;
        const glm::vec2 size = footprint(*original, {0.9f, 2.2f});
        if (inPath(p, size.x)) continue;
        SceneObject& car = world().instantiate(*original, p, facing(heading));
        car.setTag("TrafficCar");
        if (RigidBody* body = car.find<RigidBody>()) body->setKinematic(true);
        cars_.push_back({Ref<SceneObject>(car), Ref<TrafficPath>(path), at, direction,
                         path.speed / 3.6f, size.x, size.y});
    }
}

} // namespace fl
