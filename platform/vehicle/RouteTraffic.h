#pragma once
#include "platform/core/World.h"

#include <vector>

namespace fl {

// The traffic cars (tagged "TrafficCar") as the driver of a vehicle on a route sees them: a car
// is in the way when its body reaches into the vehicle's path along the route — the route's
// line with the vehicle's half width and a margin to each side — bends included. A car that has
// pulled aside, or drives in the other lane, is passed. The cars are looked up a few times a
// second (the look-up walks the scene; cars come and go at that pace).
class RouteTraffic {
  public:
    // Metres along the route from `at` (the vehicle's place on it, in segment `segment`) to the
    // middle of the nearest car in the way within `horizon`; a large number when there is none.
    // `route` and `along` are the route's points on the ground and their distances from its
    // start.
    float gapAhead(const World& world, const std::vector<glm::vec2>& route,
                   const std::vector<float>& along, size_t segment, float at, glm::vec2 position,
                   float halfWidth, float horizon);

    // Metres kept between the vehicle's side and a car's for it to count as passed.
    static constexpr float kMargin = 0.3f;

  private:
    struct Car {
        Ref<SceneObject> object;
        const SceneObject* found; // what `object` led to at the look-up
        float halfWidth;
    };
    std::vector<Car> cars_;
    double nextLookup_ = -1;
    uint64_t lookedUp_ = 0; // the world's structure version at the look-up
    // This call's segments of the route, a few at a time, with the box around each run.
    static constexpr size_t kRun = 8;
    struct Run {
        size_t from, to; // segments [from, to)
        glm::vec2 lo, hi;
    };
    std::vector<Run> runs_;
};

} // namespace fl
