#pragma once
#include "platform/core/World.h"

#include <random>
#include <vector>

namespace fl {

class TrafficPath;

// Keeps traffic cars driving along the active roads (TrafficPath) around its own position: up
// to `maxCars` within `radius`, none closer than `minDistance` when they appear; cars that end
// up farther than 1.25 × `radius`, or reach the end of their road, go. A car keeps its lane's
// speed, and stops for the car ahead of it and for the player's vehicle (tagged "Player") in its
// lane. Cars are copies of `carTemplates`: kinematic bodies the player can hit, tagged
// "TrafficCar". Its choices follow the run's seed (TrafficSettings).
class TrafficSpawner : public Behaviour {
  public:
    List<Ref<SceneObject>> carTemplates; // scene-set
    int maxCars = 20;
    float radius = 160;
    float minDistance = 40;
    float spacing = 24; // metres between cars of one lane when they appear

    struct Car {
        Ref<SceneObject> object;
        Ref<TrafficPath> path;
        float at;      // metres along the path's line
        int direction; // +1 or -1
        float speed;   // m/s
    };
    const std::vector<Car>& cars() const { return cars_; }

    // The run's seed is read; the first cars appear at the next check.
    void onStart() override;
    // Cars move on before the physics step, so kinematic bodies push what they meet.
    void onFixedStep() override;
    // Far cars go and new ones appear, a few times a second.
    void onFrame() override;
    // Its cars go with it.
    void onDestroyed() override;

    static void describe(Schema<TrafficSpawner>& s);

  private:
    void removeFar();
    void spawn();
    float gapAhead(const Car& car, const std::vector<SceneObject*>& players) const;

    std::vector<Car> cars_;
    std::mt19937 rng_;
    double nextCheck_ = 0;
    std::vector<Ref<SceneObject>> players_; // the vehicles tagged "Player", at the last check
};

} // namespace fl
