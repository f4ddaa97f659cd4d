#pragma once
#include "platform/core/World.h"

namespace fl {

// The play script's `drive on` in a mission: waits until the player has control (the kit's
// controls are on screen and the vehicle takes input), then hands the vehicle to the autopilot
// on the level's route. When the controls go away again (the final cutscene) it lets go, so the
// cutscene and the fire sequence run as they would for a player.
class MissionDriver : public Behaviour {
  public:
    bool driving() const { return driving_; }

    void onFixedStep() override;
    void onDisabled() override;

    static void describe(Schema<MissionDriver>& s);

  private:
    bool playerHasControl() const;
    bool driving_ = false;
    bool done_ = false;
};

} // namespace fl
