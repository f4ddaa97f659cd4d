#pragma once
#include "app/PlayScript.h"
#include "platform/core/Subsystem.h"
#include "platform/window/PlayerInput.h"

#include <functional>
#include <optional>

namespace fl {

// Plays a play script. Raw input (and the clock, the machine's quality, the end of a recording)
// is handed over before the frame of its time begins, through the window's own path
// (PlayerInput), as the window hands over what it took; every other action is carried out at
// step 1 of the frame whose time has come, before input is read (times are the run's unscaled
// clock).
class ScriptDriver : public Subsystem {
  public:
    explicit ScriptDriver(PlayScript script);
    ~ScriptDriver() override;
    void pollInput(World& world) override;
    // Before the frame that will end at `frameTime`; false when the script ends the run there
    // (`end`): that frame is not run.
    bool beforeFrame(World& world, double frameTime);
    bool finished() const;
    // Whether a `quit` already said where the player's vehicle is.
    bool vehicleLogged() const { return vehicleLogged_; }

    // Where the player's vehicle is, exactly (hexadecimal floats), so that two runs can be
    // compared bit for bit: "PREFIX: the player's vehicle is at X Y Z". False (and no line) when
    // there is no player's vehicle.
    static bool logPlayerVehicle(World& world, const char* prefix);

    // Actions whose layer is not part of this world yet (the autopilot, the ad sandbox) are
    // handed to these when set.
    std::function<bool(World&, bool on)> drive;
    std::function<bool(World&)> driveKeys;
    std::function<bool(World&)> closeAd;

  private:
    static bool beforeTheFrame(const ScriptAction& a);
    void perform(World& world, const ScriptAction& a);
    // False at `end`.
    bool performBefore(World& world, const ScriptAction& a, double frameTime);
    PlayScript script_;
    size_t next_ = 0;    // the next action of the frame's input step
    size_t nextRaw_ = 0; // the next action handed over before a frame
    std::optional<PlayerInput> player_;
    bool vehicleLogged_ = false;
    // The device's clock as the recording read it, moving on with the run's clock from then.
    std::optional<int64_t> clockBase_;
    double clockFrom_ = 0;
};

} // namespace fl
