#pragma once
#include "app/PlayScript.h"
#include "platform/core/Subsystem.h"

#include <functional>

namespace fl {

// Plays a play script: at step 1 of each frame, before input is read, it carries out the actions
// that are due (their time has come on the run's unscaled clock).
class ScriptDriver : public Subsystem {
  public:
    explicit ScriptDriver(PlayScript script) : script_(std::move(script)) {}
    void pollInput(World& world) override;
    bool finished() const { return next_ >= script_.actions.size(); }

    // Actions whose layer is not part of this world yet (the autopilot, the ad sandbox) are
    // handed to these when set.
    std::function<bool(World&, bool on)> drive;
    std::function<bool(World&)> driveKeys;
    std::function<bool(World&)> closeAd;

  private:
    void perform(World& world, const ScriptAction& a);
    PlayScript script_;
    size_t next_ = 0;
};

} // namespace fl
