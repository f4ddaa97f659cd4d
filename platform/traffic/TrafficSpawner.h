#pragma once
#include "platform/core/World.h"
#include "platform/traffic/TrafficPath.h"

#include <limits>
#include <random>
#include <vector>

namespace fl {

// Keeps traffic cars driving along the active roads (TrafficPath) around its own position: up
// to `maxCars` within `radius`, none closer than `minDistance` when they appear; cars that end
// up farther than 1.25 × `radius`, or reach the end of their road, go. A car keeps its lane's
// speed, and stops for the car ahead of it and for the player's vehicle (tagged "Player")
// wherever that stands across its way, so it never drives into it.
//
// The player's vehicle is a fire engine on a call. Its path is its place across the road it is
// on (and its lane, while it keeps near it), running along that road's line, bends included. A
// car within `yieldRange` ahead of it along the road whose lane lies in that path pulls aside
// until it is clear by `kClearance` — on the side it is on, or across when it is well ahead —
// and stops there until the vehicle has passed or gone; it never stops inside the path while
// it can still move out of it. A vehicle that does not come (it waits, or stands) is not waited
// for forever: after `kLongestWait` the car drives on, still aside, and takes its lane again
// once out of range. No car appears in the path or near the vehicle. A car still in the
// vehicle's way a few metres ahead of it (no room aside) turns off the road: it goes. A car
// never moves into the vehicle, ahead or sideways, and it never swings its tail into it.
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
    // Seconds a car stands aside for a vehicle that does not come before it drives on.
    static constexpr float kLongestWait = 6;

    struct Car {
        Ref<SceneObject> object;
        Ref<TrafficPath> path;
        float at;                                  // metres along the path's line
        int direction;                             // +1 or -1
        float speed;                               // m/s
        float halfWidth = 0.9f, halfLength = 2.2f; // of its box, metres
        float shift = 0;       // metres to the right of its lane, giving way (negative: left)
        bool yielding = false; // moving or holding aside for the player's vehicle
        bool movingOn = false; // it waited long enough aside and drives on there
        float waited = 0;      // seconds it has stood aside
        float yaw = 0;         // radians its nose is turned off its lane's way
        size_t lane = 0;       // its path and direction, as the spawner numbers them
        // Where it was last looked up on its path, where the next look-up starts.
        size_t segment = TrafficPath::kNoHint;
        // Its path's frame at `framedAt` (the lanes `framedOffset` apart from the line), kept
        // from the end of the last step for the next one.
        float framedAt = std::numeric_limits<float>::quiet_NaN(), framedOffset = 0;
        glm::vec3 centre{0}, heading{0}, right{0};
        float bend = 0;
        // The way its nose was last turned to, and its rotation for that way.
        glm::vec3 facedWay{std::numeric_limits<float>::quiet_NaN()};
        glm::quat faced{1, 0, 0, 0};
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

    // A player's vehicle as the cars see it in one step, with its place on the road it is on.
    struct Vehicle {
        glm::vec3 position, forward, right;
        float halfWidth, halfLength;
        const TrafficPath* road = nullptr; // none: off every road
        float at = 0;                      // metres along the road's line
        float side = 0;                    // metres right of the line, in its first-to-last way
        int way = 0;                       // +1, -1 along the line; 0 across it
        float pathLeft = 0, pathRight = 0; // its path across the road, in the same measure
        float bend = 0;                    // how sharply the road turns there (1 / radius)
    };

  private:
    struct Player {
        Ref<SceneObject> object;
        glm::vec2 size;        // half width, half length
        Ref<TrafficPath> road; // the road it was last found on
        size_t segment = 0;    // and the segment there
        bool searchAll = true; // look along every road at the next step
    };

    void findPlayers();
    void findRoads();
    void removeFar();
    void spawn();
    void gatherVehicles();
    void placeOnRoad(Player& p, Vehicle& v);
    // Sorts the cars into their lanes (mates_), for gapAhead.
    void sortLanes();
    // The rules of one car in a step, inline in onFixedStep (defined in TrafficSpawner.cpp only).
    inline float gapAhead(size_t car, glm::vec3 pos, glm::vec3 fwd) const;
    // Where across the road `car` should be for the vehicles (its shift), false when none needs
    // it aside. `clear` tells whether it is out of every path already, `sameWay` whether it
    // drives the vehicle's way. `bend` is the road's at the car: in a bend a long body reaches
    // out of its lane.
    inline bool giveWay(const Car& car, const TrafficPath& path, float bend, float& shift,
                        bool& clear, bool& sameWay) const;
    bool inPath(const TrafficPath& path, float at, int direction, glm::vec3 p,
                float halfWidth) const;
    inline bool inTheWay(const Car& car, const TrafficPath* path, const SceneObject& object) const;
    // True when moving `car` from `from` to `to` (across its way `fwd`, the road turning by
    // `bend` there) brings it against a vehicle abreast of it.
    inline bool closesIn(const Car& car, glm::vec3 from, glm::vec3 to, glm::vec3 fwd,
                         float bend) const;

    std::vector<Car> cars_;
    int turnedOff_ = 0;
    std::mt19937 rng_;
    double nextCheck_ = 0, nextRoads_ = 0, nextPlayers_ = 0;
    std::vector<Player> players_;         // the vehicles tagged "Player"
    std::vector<Ref<TrafficPath>> roads_; // the roads, looked up now and then
    std::vector<Vehicle> vehicles_;       // this step's view of the players
    struct Live {
        SceneObject* object;
        const TrafficPath* path;
    };
    std::vector<Live> live_; // this step's cars' objects and paths, by car
    // This step's lanes: their cars' places side by side, a lane after the other, kept up to
    // date as the cars move, for gapAhead.
    struct Mate {
        float at, halfLength;
    };
    std::vector<Mate> mates_;
    std::vector<size_t> laneStart_; // per lane, its first place in mates_; one past the last
    std::vector<size_t> placeOf_;   // per car, its place in mates_
    std::vector<size_t> fill_;      // per lane, the next place to fill (sortLanes)
    // Every lane a car was given so far, by number.
    struct Lane {
        Ref<TrafficPath> path;
        int direction;
    };
    std::vector<Lane> lanes_;
    size_t laneNumber(TrafficPath& path, int direction);
};

} // namespace fl
