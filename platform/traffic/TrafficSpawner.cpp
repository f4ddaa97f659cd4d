/*
 * Drives each car as one number, its distance along a road's line, which every fixed step advances
 * and turns into a pose through the road's sample. Four times a second the frame hook looks up the
 * player's vehicles, drops cars that are finished or too far away, and then adds new ones near the
 * spawner. Both halves share cars_ and players_: the fixed step brakes for vehicles found at the
 * last check, and spawning keeps its distance from them. The random draws come from one generator
 * seeded at the start, so adding or reordering a draw changes the traffic of a given seed.
 */
#include "platform/traffic/TrafficSpawner.h"

#include "platform/core/Time.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficPath.h"
#include "platform/traffic/TrafficSettings.h"

#include <algorithm>
#include <cmath>

namespace fl {
namespace {

constexpr float kAccel = 2.5f; // m/s²
constexpr float kBrake = 7.0f; // m/s²
constexpr float kStopGap = 9;  // metres kept to whatever stands ahead
// The gap reported when nothing is in sight. It also bounds the speed: 30 - 9 leaves 21 m of room,
// which allows at most sqrt(2 * 7 * 21), about 17 m/s.
constexpr float kLookAhead = 30;

// Turns about the vertical axis only, so a car stays level on a slope. A heading along +Z gives no
// turn, one along +X gives 90 degrees.
glm::quat facing(glm::vec3 heading) {
    return glm::angleAxis(std::atan2(heading.x, heading.z), glm::vec3(0, 1, 0));
}

} // namespace

void TrafficSpawner::describe(Schema<TrafficSpawner>& s) {
    s.field("carTemplates", &TrafficSpawner::carTemplates)
        .field("maxCars", &TrafficSpawner::maxCars)
        .field("radius", &TrafficSpawner::radius)
        .field("minDistance", &TrafficSpawner::minDistance)
        .field("spacing", &TrafficSpawner::spacing);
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

// The free road ahead of a car in its lane: the nearest car of the same lane, or the player's
// vehicle standing in it.
float TrafficSpawner::gapAhead(const Car& car, const std::vector<SceneObject*>& players) const {
    float gap = kLookAhead;
    for (const Car& o : cars_) {
        if (&o == &car || o.path != car.path || o.direction != car.direction) continue;
        // The direction turns the difference into distance ahead: for a car at 50 m driving in
        // direction -1, another at 40 m is (40 - 50) * -1 = 10 m in front. Zero or negative means
        // level or behind, and is ignored.
        const float d = (o.at - car.at) * static_cast<float>(car.direction);
        if (d > 0 && d < gap) gap = d;
    }
    const SceneObject* me = car.object.tryGet();
    if (!me) return gap;
    const glm::vec3 fwd = me->forward(), pos = me->position();
    // A player's vehicle has no path, so it is judged in world space: how far along the car's
    // forward axis it is, and how far to the side on the ground plane. Under 3 m to either side
    // counts as in the lane.
    for (const SceneObject* p : players) {
        const glm::vec3 d = p->position() - pos;
        const float ahead = glm::dot(d, fwd);
        const float side = std::abs(d.x * fwd.z - d.z * fwd.x);
        if (ahead > 0 && ahead < gap && side < 3.0f) gap = ahead;
    }
    return gap;
}

void TrafficSpawner::onFixedStep() {
    const float dt = time().fixedDeltaTime;
    if (cars_.empty()) return;
    // Every car checks the same vehicles, looked up at each spawn check (the look-up walks every
    // object of the scene).
    std::vector<SceneObject*> players;
    for (const Ref<SceneObject>& r : players_)
        if (SceneObject* p = r.tryGet(); p && p->activeInHierarchy()) players.push_back(p);
    // Cars move one after another, so a later car measures its gap to the new places of those
    // before it.
    for (Car& c : cars_) {
        SceneObject* o = c.object.tryGet();
        const TrafficPath* path = c.path.tryGet();
        // A car that has lost its object or road just stands still in the list until removeFar
        // drops it.
        if (!o || !path) continue;
        const float cruise = path->speed / 3.6f;
        // The highest speed from which kBrake can still stop within the room left. With a gap of
        // 12.5 m the room is 3.5 m and the limit sqrt(2 * 7 * 3.5) = 7 m/s, below the 10 m/s of a
        // 36 km/h road; at 9 m or less it is zero.
        const float room = std::max(0.0f, gapAhead(c, players) - kStopGap);
        const float wanted = std::min(cruise, std::sqrt(2 * kBrake * room));
        c.speed = wanted > c.speed ? std::min(wanted, c.speed + kAccel * dt)
                                   : std::max(wanted, c.speed - kBrake * dt);
        c.at += c.speed * dt * static_cast<float>(c.direction);
        glm::vec3 p, heading;
        path->sample(c.at, c.direction, p, heading);
        o->setPose(p, facing(heading));
    }
}

void TrafficSpawner::onFrame() {
    if (time().time < nextCheck_) return;
    nextCheck_ = time().time + 0.25;
    players_.clear();
    for (SceneObject* p : world().findAllWithTag("Player")) players_.emplace_back(p);
    // Removal comes first so that the places it frees under maxCars can be filled in the same
    // check.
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
    std::vector<TrafficPath*> paths = world().findComponents<TrafficPath>();
    std::erase_if(paths, [](const TrafficPath* p) { return p->length() < 1; });
    if (paths.empty()) return;
    const glm::vec3 here = object().position();
    std::uniform_real_distribution<float> unit(0, 1);
    // Each try adds one car at most, and any failed condition uses the try up; a check may
    // therefore add fewer cars than there is room for.
    for (int tries = 0; tries < 8 && static_cast<int>(cars_.size()) < maxCars; ++tries) {
        TrafficPath& path = *paths[rng_() % paths.size()];
        // A point of the road inside the ring around the spawner.
        float side = 0;
        const float near = path.nearest(here, &side);
        if (side > radius) continue;
        // Half the chord that a straight road cuts from the circle: with radius 160 and the road
        // 96 m away, reach is sqrt(25600 - 9216) = 128, so the car is placed up to 128 m either
        // way from the nearest point.
        const float reach = std::sqrt(std::max(0.0f, radius * radius - side * side));
        const float at = std::clamp(near + (unit(rng_) * 2 - 1) * reach, 2.0f, path.length() - 2);
        const int direction = rng_() % 2 ? 1 : -1;
        glm::vec3 p, heading;
        path.sample(at, direction, p, heading);
        // Measured again from the lane point itself, because bends, the lane offset and the clamp
        // can all move it out of the ring.
        const float dist = glm::length(p - here);
        if (dist > radius || dist < minDistance) continue;
        bool crowded = false;
        for (const Car& c : cars_)
            if (c.path == &path && c.direction == direction && std::abs(c.at - at) < spacing)
                crowded = true;
        for (const Ref<SceneObject>& r : players_)
            if (const SceneObject* pl = r.tryGet(); pl && glm::length(pl->position() - p) < spacing)
                crowded = true;
        if (crowded) continue;
        const SceneObject* original =
            carTemplates[static_cast<size_t>(rng_() % carTemplates.size())].tryGet();
        if (!original) continue;
        SceneObject& car = world().instantiate(*original, p, facing(heading));
        car.setTag("TrafficCar");
        if (RigidBody* body = car.find<RigidBody>()) body->setKinematic(true);
        // The car starts at cruising speed, so it does not appear standing in the lane.
        cars_.push_back(
            {Ref<SceneObject>(car), Ref<TrafficPath>(path), at, direction, path.speed / 3.6f});
    }
}

} // namespace fl
