#pragma once
#include "platform/core/World.h"
#include "platform/input/Key.h"
#include "platform/vehicle/RouteTraffic.h"

#include <array>
#include <vector>

namespace fl {

// The play script's `drive keys`: drives the player's vehicle to the finish as a person at a
// keyboard does. It waits until the player has control, then presses and releases the arrow keys
// through the input path (never an analogue value), changing no key sooner than `keyInterval`
// after its last change, and steers for the farthest route point ahead that it can see. It slows
// for bends, for a car in its path along the route and for the finish. With no headway along
// the route for `patience` seconds (a car that does not clear, a wall) it presses R (the
// recovery), as a player would. When the finish takes the vehicle over it lets go of every key.
class MissionKeyDriver : public Behaviour {
  public:
    float keyInterval = 0.1f; // seconds, unscaled, between two changes of one key
    float cruiseSpeed = 55;   // km/h on a straight
    float cornerGrip = 3.0f;  // sideways m/s² it allows itself in a bend
    float braking = 3.5f;     // m/s² it plans to brake with
    float patience = 2.5f;    // seconds without 2 m of headway before it asks for the recovery

    bool driving() const { return driving_; }
    // How often each key changed, and the shortest time between two changes of one key.
    int keyChanges() const { return changes_; }
    double shortestHold() const { return shortest_; }

    void onFrame() override;
    void onDisabled() override;

    static void describe(Schema<MissionKeyDriver>& s);

  private:
    enum { kUp, kDown, kLeft, kRight, kReset, kKeys };
    static constexpr std::array<Key, kKeys> kKey{Key::Up, Key::Down, Key::Left, Key::Right, Key::R};

    bool playerHasControl() const;
    void set(int k, bool down);
    void releaseAll();
    void locate(glm::vec2 p);
    float speedLimit(float v) const;
    float trafficLimit();
    bool visible(glm::vec3 from, glm::vec3 to) const;

    bool driving_ = false, done_ = false;
    std::array<bool, kKeys> held_{};
    std::array<double, kKeys> changed_{-1e9, -1e9, -1e9, -1e9, -1e9};
    int changes_ = 0;
    double shortest_ = 1e9;
    std::vector<glm::vec3> route_;
    std::vector<glm::vec2> flatRoute_;
    std::vector<float> along_;
    size_t seg_ = 0;
    float at_ = 0;
    glm::vec2 last_{0};
    float progressAt_ = 0;      // where along the route it last gained ground
    double progressSince_ = -1; // and when
    RouteTraffic traffic_;
};

} // namespace fl
