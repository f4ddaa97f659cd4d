#include "platform/traffic/TrafficSpawner.h"

#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficPath.h"
#include "platform/traffic/TrafficSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fl {
namespace {

constexpr float kAccel = 2.5f;     // m/s²
constexpr float kBrake = 7.0f;     // m/s²
constexpr float kStopMargin = 4;   // metres kept to whatever stands ahead, bumper to bumper
constexpr float kLookAhead = 30;   // metres a car looks down its lane
constexpr float kSideSpeed = 1.8f; // m/s a car moves across the road giving way
constexpr float kCrawl = 2;        // m/s a car keeps while it moves out of a vehicle's path
constexpr float kKeepOut = 15;     // metres around the player's vehicle where no car appears
constexpr float kTurnOffGap = 6;   // metres between bumpers at which a car in the way goes
constexpr float kMaxYaw = 0.15f;   // radians a car turns its nose pulling aside
constexpr float kYawRate = 0.3f;   // radians per second it turns it, so its tail never swings
constexpr size_t kLocalWindow = 4; // segments searched about a vehicle's last place
constexpr float kOvershoot = 0.5f; // metres a car giving way goes past the edge of the path

// Turns about the vertical axis only, so a car stays level on a slope. A heading along +Z gives no
// turn, one along +X gives 90 degrees.
glm::quat facing(glm::vec3 heading) {
    return glm::angleAxis(std::atan2(heading.x, heading.z), glm::vec3(0, 1, 0));
}

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0, v.z};
}

// Looks the car's place up on its path, unless it is still where it was looked up last.
inline void frameOf(TrafficSpawner::Car& c, const TrafficPath& path) {
    if (c.framedAt == c.at && c.framedOffset == path.laneOffset) return;
    path.frame(c.at, c.direction, c.centre, c.heading, c.right, &c.bend, &c.segment);
    c.framedAt = c.at;
    c.framedOffset = path.laneOffset;
}

// True when `a` and `b` are more than `distance` apart on the ground, by a margin well over the
// rounding of the tests it spares (a vehicle that far away cannot meet them).
bool fartherThan(glm::vec3 a, glm::vec3 b, float distance) {
    const float dx = a.x - b.x, dz = a.z - b.z, limit = distance + 1;
    return dx * dx + dz * dz > limit * limit;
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
    // Zero lets the first frame make a check at once.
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

void TrafficSpawner::findPlayers() {
    std::vector<Player> found;
    world().forEachWithTag("Player", [&](SceneObject& p) {
        Player entry{Ref<SceneObject>(p), footprint(p, {1.25f, 3.0f}), {}, 0, true};
        // A vehicle seen before keeps its place on the road.
        for (const Player& old : players_)
            if (old.object == entry.object) {
                entry.road = old.road;
                entry.segment = old.segment;
                entry.searchAll = old.searchAll;
            }
        found.push_back(entry);
    });
    players_ = std::move(found);
}

void TrafficSpawner::findRoads() {
    roads_.clear();
    for (TrafficPath* p : world().findComponents<TrafficPath>())
        if (p->length() >= 1) roads_.emplace_back(*p);
}

// The vehicle's place on its road: near the last one, or on every road after a jump.
void TrafficSpawner::placeOnRoad(Player& p, Vehicle& v) {
    v.road = nullptr;
    TrafficPath* road = p.road.tryGet();
    if (road && !road->object().activeInHierarchy()) road = nullptr;
    float side = 0, at = 0;
    if (!road || p.searchAll) {
        p.searchAll = false;
        road = nullptr;
        float best = 1e30f;
        for (const Ref<TrafficPath>& r : roads_) {
            TrafficPath* candidate = r.tryGet();
            if (!candidate || !candidate->object().activeInHierarchy()) continue;
            size_t segment = 0;
            float s = 0;
            const float along = candidate->locate(v.position, segment, candidate->points.size(), s);
            if (std::abs(s) < best) {
                best = std::abs(s);
                road = candidate;
                at = along;
                side = s;
                p.segment = segment;
            }
        }
        p.road = road ? Ref<TrafficPath>(*road) : Ref<TrafficPath>();
    } else {
        at = road->locate(v.position, p.segment, kLocalWindow, side);
    }
    if (!road) return;
    if (std::abs(side) > road->kerb() + v.halfWidth + 2) {
        p.searchAll = true; // off this road: every road is looked at, at the next check
        return;
    }
    const glm::vec3 a = road->points.at(p.segment), b = road->points.at(p.segment + 1);
    const glm::vec3 way = flat(b - a);
    const float len = glm::length(way);
    const float along = len > 0 ? glm::dot(v.forward, way) / len : 0;
    v.road = road;
    v.bend = road->bendOf(p.segment);
    v.at = at;
    v.side = side;
    v.way = along > 0.3f ? 1 : along < -0.3f ? -1 : 0;
    v.pathLeft = side - v.halfWidth;
    v.pathRight = side + v.halfWidth;
    // Near its own lane it is taken to keep it (it follows the road).
    const float lane = static_cast<float>(v.way) * road->laneOffset;
    if (v.way != 0 && std::abs(side - lane) < 1) {
        v.pathLeft = std::min(v.pathLeft, lane - v.halfWidth);
        v.pathRight = std::max(v.pathRight, lane + v.halfWidth);
    }
}

void TrafficSpawner::gatherVehicles() {
    vehicles_.clear();
    for (Player& player : players_) {
        const SceneObject* p = player.object.tryGet();
        if (!p || !p->activeInHierarchy()) continue;
        glm::vec3 f = flat(p->forward());
        // On its nose or its tail the vehicle has no way: its up stands in.
        if (glm::length(f) < 0.2f) f = flat(p->up());
        f = glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0, 0, 1);
        Vehicle v{p->position(), f, glm::vec3(f.z, 0, -f.x), player.size.x, player.size.y};
        if (yieldRange > 0) placeOnRoad(player, v);
        vehicles_.push_back(v);
    }
}

size_t TrafficSpawner::laneNumber(TrafficPath& path, int direction) {
    for (size_t i = 0; i < lanes_.size(); ++i)
        if (lanes_[i].path == &path && lanes_[i].direction == direction) return i;
    lanes_.push_back({Ref<TrafficPath>(path), direction});
    return lanes_.size() - 1;
}

void TrafficSpawner::sortLanes() {
    // Each lane's places follow the last one's, its cars in their order.
    laneStart_.assign(lanes_.size() + 1, 0);
    for (const Car& c : cars_) ++laneStart_[c.lane + 1];
    for (size_t l = 0; l < lanes_.size(); ++l) laneStart_[l + 1] += laneStart_[l];
    fill_.assign(laneStart_.begin(), laneStart_.end() - 1);
    placeOf_.resize(cars_.size());
    mates_.resize(cars_.size());
    for (size_t i = 0; i < cars_.size(); ++i) {
        const size_t place = fill_[cars_[i].lane]++;
        placeOf_[i] = place;
        mates_[place] = {cars_[i].at, cars_[i].halfLength};
    }
}

// The free road ahead of a car, bumper to bumper: the nearest car of its lane, or the player's
// vehicle wherever it stands across the car's way (its front, middle and rear are looked at).
inline float TrafficSpawner::gapAhead(size_t index, glm::vec3 pos, glm::vec3 fwd) const {
    const Car& car = cars_[index];
    float gap = kLookAhead;
    const float at = car.at, direction = static_cast<float>(car.direction);
    const float halfLength = car.halfLength;
    const Mate* mates = mates_.data();
    const size_t self = placeOf_[index], end = laneStart_[car.lane + 1];
    for (size_t i = laneStart_[car.lane]; i < end; ++i) {
        const float d = (mates[i].at - at) * direction;
        if (d > 0 && i != self) gap = std::min(gap, d - halfLength - mates[i].halfLength);
    }
    const glm::vec3 right(fwd.z, 0, -fwd.x);
    for (const Vehicle& v : vehicles_) {
        const float reach = v.halfLength - v.halfWidth;
        // Farther than the look-ahead and both bodies: nothing below can shorten the gap.
        if (fartherThan(v.position, pos,
                        std::abs(reach) + kLookAhead + car.halfLength + car.halfWidth +
                            2 * v.halfWidth + 0.3f))
            continue;
        for (float k : {-1.0f, 0.0f, 1.0f}) {
            const glm::vec3 rel = v.position + v.forward * (k * reach) - pos;
            const float ahead = glm::dot(rel, fwd);
            // Ahead of its nose, wider than the two bodies: no car squeezes past it. Abreast,
            // only where the bodies would touch: a car aside drives on past it.
            const float margin = ahead > car.halfLength ? 0.3f : 0.05f;
            if (ahead > -car.halfLength &&
                std::abs(glm::dot(rel, right)) < car.halfWidth + v.halfWidth + margin)
                gap = std::min(gap, ahead - car.halfLength - v.halfWidth);
        }
    }
    return gap;
}

inline bool TrafficSpawner::giveWay(const Car& car, const TrafficPath& path, float bend,
                                    float& shift, bool& clear, bool& sameWay) const {
    clear = true;
    sameWay = false;
    if (yieldRange <= 0) return false;
    const float dir = static_cast<float>(car.direction);
    const float lane = dir * path.laneOffset;              // its lane, right of the line
    const float now = dir * (path.laneOffset + car.shift); // where it is
    const float limit = path.kerb() - car.halfWidth - 0.1f;
    const float reach = car.halfWidth + kClearance;
    for (const Vehicle& v : vehicles_) {
        if (v.road != &path || v.way == 0) continue;
        const float ahead = (car.at - v.at) * static_cast<float>(v.way);
        if (ahead > yieldRange || ahead < -(v.halfLength + car.halfLength + 2)) continue;
        // The band its middle keeps out of; in a bend the ends of a long body stand out of the
        // line (by length² × bend / 2), the car's and the vehicle's.
        const float keep = reach + 0.5f * (car.halfLength * car.halfLength * bend +
                                           v.halfLength * v.halfLength * v.bend);
        const float lo = v.pathLeft - keep, hi = v.pathRight + keep;
        if (lane <= lo || lane >= hi) continue; // its lane is out of this path
        clear = clear && (now <= lo || now >= hi);
        // Out by the nearer side; across the path only when well ahead of the vehicle.
        const float toRight = std::max(0.0f, hi - now), toLeft = std::max(0.0f, now - lo);
        const bool canRight = hi <= limit, canLeft = lo >= -limit;
        const bool wellAhead = ahead > v.halfLength + car.halfLength + 6;
        const float half = 0.5f * (hi - lo) + 0.3f;
        auto allowed = [&](bool can, float move) { return can && (move <= half || wellAhead); };
        // A little past the edge, so a path that drifts (the vehicle steering, its route
        // narrowing to the finish) does not keep the car chasing it.
        float place;
        if (allowed(canRight, toRight) && (toRight <= toLeft || !allowed(canLeft, toLeft)))
            place = std::min(hi + kOvershoot, limit);
        else if (allowed(canLeft, toLeft))
            place = std::max(lo - kOvershoot, -limit);
        else // no room to be clear: as far aside as the road allows, on the side it is on
            place = now >= 0.5f * (lo + hi) ? limit : -limit;
        shift = dir * place - path.laneOffset;
        sameWay = car.direction == v.way;
        return true;
    }
    clear = true;
    return false;
}

// A car still in the vehicle's way just ahead of it (it found no room, or the vehicle came
// round a bend onto it) turns off the road: it goes, rather than block or be pushed.
inline bool TrafficSpawner::inTheWay(const Car& car, const TrafficPath* path,
                                     const SceneObject& object) const {
    if (yieldRange <= 0) return false;
    for (const Vehicle& v : vehicles_) {
        const float reach = v.halfLength + car.halfLength + kTurnOffGap;
        const float beside = v.halfWidth + car.halfWidth + 0.3f;
        if (v.road && v.road == path && v.way != 0) {
            // Along the road, so a car aside in a bend is not taken for one in the way.
            const float ahead = (car.at - v.at) * static_cast<float>(v.way);
            const float side = static_cast<float>(car.direction) * (path->laneOffset + car.shift);
            if (ahead >= 0 && ahead <= reach && std::abs(side - v.side) < beside) return true;
            continue;
        }
        const glm::vec3 d = flat(object.position() - v.position);
        const float ahead = glm::dot(d, v.forward);
        if (ahead < 0 || ahead > reach) continue;
        if (std::abs(glm::dot(d, v.right)) < beside) return true;
    }
    return false;
}

void TrafficSpawner::onFixedStep() {
    const float dt = time().fixedDeltaTime;
    if (cars_.empty()) return;
    gatherVehicles();
    // Each car's object and path are looked up once: nothing goes before the end of the frame.
    live_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < cars_.size(); ++i) {
        SceneObject* o = cars_[i].object.tryGet();
        const TrafficPath* path = cars_[i].path.tryGet();
        if (o && inTheWay(cars_[i], path, *o)) {
            world().destroy(*o);
            ++turnedOff_;
            continue;
        }
        if (kept != i) cars_[kept] = std::move(cars_[i]);
        live_.push_back({o, path});
        ++kept;
    }
    cars_.erase(cars_.begin() + static_cast<std::ptrdiff_t>(kept), cars_.end());
    sortLanes();
    for (size_t index = 0; index < cars_.size(); ++index) {
        Car& c = cars_[index];
        SceneObject* o = live_[index].object;
        const TrafficPath* path = live_[index].path;
        if (!o || !path) continue;
        const float cruise = path->speed / 3.6f;
        frameOf(c, *path); // mostly where the last step left it
        const glm::vec3 heading = c.heading, right = c.right;
        const float bend = c.bend;
        const glm::vec3 pos = c.centre + right * (path->laneOffset + c.shift);

        float target = 0;
        bool clear = true, sameWay = false;
        c.yielding = !vehicles_.empty() && giveWay(c, *path, bend, target, clear, sameWay);
        if (!c.yielding) {
            c.movingOn = false;
            c.waited = 0;
        }
        const float before = c.shift;
        const float step = kSideSpeed * dt;
        const float next = c.shift + std::clamp(target - c.shift, -step, step);
        // Never sideways into the vehicle: a step that closes in on it while abreast waits.
        if (!closesIn(c, pos, pos + right * (next - c.shift), heading, bend)) c.shift = next;

        const float room = std::max(0.0f, gapAhead(index, pos, heading) - kStopMargin);
        float wanted = std::min(cruise, std::sqrt(2 * kBrake * room));
        if (c.yielding && !c.movingOn) {
            if (!clear) {
                // On its way out of the path it keeps rolling, so it never stands in it: ahead
                // of the vehicle at its pace, towards it slowly.
                if (!sameWay)
                    wanted = std::min(wanted, kCrawl);
                else
                    wanted = std::min(wanted, std::max(c.speed, kCrawl));
            } else {
                wanted = 0; // aside: it stops there and waits
                if (c.speed < 0.1f) c.waited += dt;
                // A vehicle that does not come (it waits too, or stands) is not waited for
                // forever: the car drives on, still aside.
                if (c.waited > kLongestWait) c.movingOn = true;
            }
        }
        c.speed = wanted > c.speed ? std::min(wanted, c.speed + kAccel * dt)
                                   : std::max(wanted, c.speed - kBrake * dt);
        c.at += c.speed * dt * static_cast<float>(c.direction);
        mates_[placeOf_[index]].at = c.at;
        frameOf(c, *path);
        // Pulling aside turns the nose a little that way while it rolls; a car that stands
        // slides straight across (a long car turning on the spot would swing its tail).
        const float sideSpeed = (c.shift - before) / dt;
        const float yaw =
            c.speed > 2 ? std::clamp(std::atan2(sideSpeed, c.speed), -kMaxYaw, kMaxYaw) : 0.0f;
        c.yaw += std::clamp(yaw - c.yaw, -kYawRate * dt, kYawRate * dt);
        // sin and cos of ±0 are ±0 and 1: most cars drive straight along their lane.
        const float cosYaw = c.yaw == 0 ? 1.0f : std::cos(c.yaw);
        const float sinYaw = c.yaw == 0 ? c.yaw : std::sin(c.yaw);
        const glm::vec3 way = c.heading * cosYaw + c.right * sinYaw;
        // Along a segment of its lane the way stays the same, to the bit.
        if (std::memcmp(&way, &c.facedWay, sizeof way) != 0) {
            c.facedWay = way;
            c.faced = facing(way);
        }
        o->setPose(c.centre + c.right * (path->laneOffset + c.shift), c.faced);
    }
}

inline bool TrafficSpawner::closesIn(const Car& car, glm::vec3 from, glm::vec3 to, glm::vec3 fwd,
                                     float bend) const {
    const glm::vec3 right(fwd.z, 0, -fwd.x);
    // In a bend the ends of a long car stand out of its lane.
    const float near = car.halfWidth + 0.6f + 0.5f * car.halfLength * car.halfLength * bend;
    for (const Vehicle& v : vehicles_) {
        const float reach = v.halfLength - v.halfWidth;
        const float along = car.halfLength + v.halfWidth + 0.6f, beside = near + v.halfWidth;
        if (fartherThan(v.position, to, std::abs(reach) + along + beside)) continue;
        for (float k : {-1.0f, 0.0f, 1.0f}) {
            const glm::vec3 q = v.position + v.forward * (k * reach);
            const glm::vec3 a = flat(q - from), b = flat(q - to);
            if (std::abs(glm::dot(b, fwd)) > along) continue;
            const float sideNow = std::abs(glm::dot(a, right)),
                        sideThen = std::abs(glm::dot(b, right));
            if (sideThen < sideNow && sideThen < beside) return true;
        }
    }
    return false;
}

bool TrafficSpawner::inPath(const TrafficPath& path, float at, int direction, glm::vec3 p,
                            float halfWidth) const {
    const float lane = static_cast<float>(direction) * path.laneOffset;
    const float keep = halfWidth + kClearance;
    for (const Vehicle& v : vehicles_) {
        const glm::vec3 d = flat(p - v.position);
        if (glm::length(d) < kKeepOut) return true;
        if (yieldRange <= 0) continue;
        // Straight ahead of it (a road that comes back close to itself), and along its road.
        const float ahead = glm::dot(d, v.forward);
        if (ahead > -(v.halfLength + 10) && ahead < yieldRange + 20 &&
            std::abs(glm::dot(d, v.right)) < v.halfWidth + keep + 0.5f)
            return true;
        if (v.road != &path || v.way == 0) continue;
        const float along = (at - v.at) * static_cast<float>(v.way);
        if (along > -(v.halfLength + 10) && along < yieldRange + 20 &&
            lane > v.pathLeft - keep - 0.5f && lane < v.pathRight + keep + 0.5f)
            return true;
    }
    return false;
}

void TrafficSpawner::onFrame() {
    const double now = time().time;
    if (now < nextCheck_) return;
    nextCheck_ = now + 0.25;
    // Vehicles and roads come and go rarely; the look-ups walk the whole scene.
    bool lost = players_.empty();
    for (const Player& p : players_) lost = lost || !p.object.alive();
    if (lost || now >= nextPlayers_) {
        findPlayers();
        nextPlayers_ = now + 1;
    }
    bool roadsLost = roads_.empty();
    for (const Ref<TrafficPath>& r : roads_) roadsLost = roadsLost || !r.alive();
    if (roadsLost || now >= nextRoads_) {
        findRoads();
        nextRoads_ = now + 2;
    }
    for (Player& p : players_)
        if (!p.road.alive()) p.searchAll = true;
    gatherVehicles();
    removeFar();
    spawn();
}

void TrafficSpawner::removeFar() {
    const glm::vec3 here = object().position();
    // The predicate also destroys the car's object, so an entry and its object go together.
    std::erase_if(cars_, [&](const Car& c) {
        SceneObject* o = c.object.tryGet();
        const TrafficPath* path = c.path.tryGet();
        bool gone = !o || !path || !path->object().activeInHierarchy();
        if (!gone) {
            // The limit lies a quarter beyond the spawn radius, 200 m for a radius of 160, so a
            // car that has just appeared near the edge is not removed at once.
            const bool atEnd = c.direction > 0 ? c.at >= path->length() - 1 : c.at <= 1;
            gone = atEnd || glm::length(o->position() - here) > radius * 1.25f;
        }
        if (gone && o) world().destroy(*o);
        return gone;
    });
}

void TrafficSpawner::spawn() {
    if (static_cast<int>(cars_.size()) >= maxCars || carTemplates.empty()) return;
    // The active roads, and where each comes nearest to the spawner (once per check).
    struct Road {
        TrafficPath* path;
        float near = 0, side = -1;
    };
    Road roads[16];
    size_t count = 0;
    for (const Ref<TrafficPath>& r : roads_) {
        TrafficPath* p = r.tryGet();
        if (p && p->object().activeInHierarchy() && count < std::size(roads)) roads[count++] = {p};
    }
    if (count == 0) return;
    const glm::vec3 here = object().position();
    std::uniform_real_distribution<float> unit(0, 1);
    for (int tries = 0; tries < 8 && static_cast<int>(cars_.size()) < maxCars; ++tries) {
        Road& road = roads[rng_() % count];
        TrafficPath& path = *road.path;
        // A point of the road inside the ring around the spawner.
        if (road.side < 0) road.near = path.nearest(here, &road.side);
        if (road.side > radius) continue;
        const float reach = std::sqrt(std::max(0.0f, radius * radius - road.side * road.side));
        const float at =
            std::clamp(road.near + (unit(rng_) * 2 - 1) * reach, 2.0f, path.length() - 2);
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
        if (inPath(path, at, direction, p, size.x)) continue;
        SceneObject& car = world().instantiate(*original, p, facing(heading));
        car.setTag("TrafficCar");
        if (RigidBody* body = car.find<RigidBody>()) body->setKinematic(true);
        cars_.push_back({Ref<SceneObject>(car), Ref<TrafficPath>(path), at, direction,
                         path.speed / 3.6f, size.x, size.y});
        cars_.back().lane = laneNumber(path, direction);
    }
}

} // namespace fl
