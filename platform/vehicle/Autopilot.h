#pragma once
#include "platform/core/List.h"
#include "platform/core/World.h"
#include "platform/vehicle/RouteTraffic.h"

namespace fl {

class VehicleController;

// Drives the VehicleController on its object along a route, as a player with a game controller
// would: each step it works out steering, throttle and brake and hands them to the Gamepad, which
// the controller reads like any pad. It follows the route's line, slows for bends, for traffic
// in its path along the route (RouteTraffic) and for the end, and stops within `arrivalRadius`
// of the last point.
class Autopilot final : public Behaviour {
  public:
    List<glm::vec3> route;      // world points, start to finish
    float cruiseSpeed = 60;     // km/h on a straight
    float cornerGrip = 3.2f;    // sideways m/s² it allows itself in a bend
    float braking = 4;          // m/s² it plans to brake with
    float arrivalRadius = 2.5f; // metres from the last point

    // Replaces the route and starts over from the vehicle's place on it.
    void setRoute(const List<glm::vec3>& points);

    bool arrived() const { return arrived_; }
    // Distance along the route still to go, metres.
    float remaining() const { return remaining_; }

    // The route is set; the pad is free for the autopilot.
    void onStart() override;
    // Before the controller reads the pad in the next step.
    void onFixedStep() override;
    // The pad is let go.
    void onDisabled() override;
    void onDestroyed() override;

    static void describe(Schema<Autopilot>& s);

  private:
    void advance(glm::vec2 p);
    glm::vec2 pointAhead(glm::vec2 p, float ahead) const;
    float speedLimitAhead(float v) const;
    void measureBends() const;
    float trafficLimit(const VehicleController& c) const;
    void release();

    std::vector<glm::vec2> pts_;
    std::vector<float> along_;           // distance from the start to each point
    mutable std::vector<float> corners_; // per point, the speed its bend allows; below 0: none
    mutable float cornersGrip_ = 0;      // the grip they were worked out for
    size_t seg_ = 0;                     // the segment the vehicle is on
    float at_ = 0;                       // distance along the route of the vehicle
    float remaining_ = 0;
    bool arrived_ = false;
    float stuck_ = 0;
    float reversing_ = 0;
    mutable RouteTraffic traffic_;
};

} // namespace fl
