#pragma once
#include "platform/core/World.h"

#include <random>
#include <vector>

namespace fl {

class TrafficPath;

// Keeps traffic cars driving along the active roads (TrafficPath) around its own position: up
// to `maxCars` within `radius`, none closer than `minDistance` when they appear; cars that end
// up farther than 1.25 × `radius`, or reach the end of their road, go. A car keeps its lane's
// speed, and stops for the car ahead of it and for the player's vehicle (tagged "Player")
// wherever that stands across its way, so it never drives into it.
//
// The player's vehicle is a fire engine on a call: a car ahead of it on its road within
// `yieldRange` whose lane lies in the vehicle's path (its width and a margin, at its place across
// the road) pulls aside until it is clear, to the kerb or else towards the middle, and waits
// there until the vehicle has passed or gone; no car appears in that path or near the vehicle.
// A car still in its way a few metres ahead of it (no room aside, a bend) turns off the road:
// it goes. A car never moves into the vehicle, ahead or sideways.
// Cars are copies of `carTemplates`: kinematic bodies the player can hit, tagged "TrafficCar".
// Its choices follow the run's seed (TrafficSettings).
class TrafficSpawner : public Behaviour {
  public:
    List<Ref<SceneObject>> carTemplates; // scene-set
    int maxCars = 20;
    float radius = 160;
    float minDistance = 40;
    float spacing = 24; // metres between cars of one lane when they appear
    // Metres ahead of the player's vehicle where cars give way; 0 or less: they do not (nor turn
    // off the road, nor keep out of its path when they appear; they still stop for it).
    float yieldRange = 40;

    // Metres kept between a car that gives way and the side of the vehicle's path.
    static constexpr float kClearance = 0.5f;

    struct Car {
        Ref<SceneObject> object;
        Ref<TrafficPath> path;
        float at;                                  // metres along the path's line
        int direction;                             // +1 or -1
        float speed;                               // m/s
        float halfWidth = 0.9f, halfLength = 2.2f; // of its box, metres
        float shift = 0;       // metres to the right of its lane, giving way (negative: left)
        bool yielding = false; // holding aside for the player's vehicle
        float waited = 0;      // seconds it has held aside
        float holdOff = 0;     // seconds before it gives way again
    };
    const std::vector<Car>& cars() const { return cars_; }
    // Cars that went because they were still in the vehicle's way just ahead of it.
    int turnedOff() const { return turnedOff_; }

    // The run's seed is read; the first cars appear at the next check.
    void onStart() override;
    // Cars move on before the physics step, so kinematic bodies push what they meet.
    void onFixedStep() override;
    // Far cars go and new ones appear, a few times a second.
    void onFrame() override;
    // Its cars go with it.
    void onDestroyed() override;

    // Removes the cars within `distance` of `point` (a vehicle put back on the road needs room).
    // Returns how many went.
    int clearAround(glm::vec3 point, float distance);

    static void describe(Schema<TrafficSpawner>& s);

    // A player's vehicle as the cars see it in one step.
    struct Vehicle {
        glm::vec3 position, forward, right;
        float halfWidth, halfLength;
    };

  private:
    void removeFar();
    void spawn();
    void gatherVehicles();
    float gapAhead(const Car& car, glm::vec3 pos, glm::vec3 fwd) const;
    // Where across the road `car` should be for `v` (its shift), false when `v` is not behind
    // it on its road. `clear` tells whether its lane alone is out of the way.
    bool giveWay(const Car& car, const TrafficPath& path, glm::vec3 pos, const Vehicle& v,
                 float& shift, bool& clear) const;
    bool inPath(glm::vec3 p, float halfWidth) const;
    bool inTheWay(const Car& car, glm::vec3 pos) const;
    // True when moving `car` from `from` to `to` (across its way `fwd`) brings it against a
    // vehicle abreast of it.
    bool closesIn(const Car& car, glm::vec3 from, glm::vec3 to, glm::vec3 fwd) const;

    std::vector<Car> cars_;
    int turnedOff_ = 0;
    std::mt19937 rng_;
    double nextCheck_ = 0;
    std::vector<Ref<SceneObject>> players_; // the vehicles tagged "Player", at the last check
    std::vector<glm::vec2> playerSizes_;    // half width and half length of each
    std::vector<Vehicle> vehicles_;         // this step's view of them
};

} // namespace fl
