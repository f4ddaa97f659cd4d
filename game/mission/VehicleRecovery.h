#pragma once
#include "platform/core/World.h"

#include <vector>

namespace fl {

class LevelRoute;

// Brings the player's vehicle (tagged "Player") back when it is stuck or has tipped over: on the
// level's route at the nearest route point behind it, upright, at rest, facing along the route,
// with the traffic about that point removed. A point taken by an obstacle gives way to the next
// one. It runs on `Reset` (the HUD's button, the R key) and by itself after `stuckSeconds` of no
// headway along the route (ground gained towards the finish) with the throttle held, or
// `tippedSeconds` on the vehicle's side or roof.
//
// Only while the player drives: never in a cutscene (the player has no control), the pause or
// after the finish, so a recovery cannot undo an outcome.
class VehicleRecovery : public Behaviour {
  public:
    float stuckSeconds = 5;
    float tippedSeconds = 2;
    float headway = 3;      // metres gained along the route that count as progress
    float clearRadius = 25; // metres around the point the traffic is removed from

    // Puts the vehicle back now when the player is driving; otherwise nothing happens.
    void Reset();
    // The R key and the two timers, on the scaled clock.
    void onFrame() override;

    int recoveries() const { return recoveries_; }
    // True while the player drives the vehicle in a mission that is going on.
    bool playerDriving(const SceneObject& vehicle) const;

    static void describe(Schema<VehicleRecovery>& s);

  private:
    bool recover(SceneObject& vehicle, const char* why);
    bool blocked(const SceneObject& vehicle, glm::vec3 point, glm::vec3 heading) const;
    void restart(const SceneObject& vehicle);
    float progress(glm::vec3 p);

    int recoveries_ = 0;
    float stuck_ = 0, tipped_ = 0, idle_ = 2;
    glm::vec3 mark_{0};
    float markAlong_ = 0;
    Ref<LevelRoute> route_;
    std::vector<float> routeAlong_; // metres from the route's start to each point
    size_t segment_ = 0;
    bool searchAll_ = true;
    Ref<SceneObject> watched_;
    bool noRouteSaid_ = false;
};

} // namespace fl
