#pragma once
#include "app/PlayScript.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace fl {

class World;
class SoakDriver;
class ScriptDriver;
class PrefStore;
class Device;
class RenderSettings;
class MobileInputMode;
class Gamepad;
struct TrafficSettings;

struct GameOptions {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::string firstScene; // empty: the splash scene
    unsigned seed = 1;
    bool windowed = false;
    bool remoteConfig = true;
    bool network = true; // false: the device is unreachable (QA)
    std::optional<PlayScript> script;
    std::optional<uint64_t> soakSeed; // set: a SoakDriver plays (firelane-soak)
};

// The whole game: the world with every platform layer in frame order, the save data, and the
// first scene.
class Game {
  public:
    explicit Game(GameOptions options);
    ~Game();

    // Every component class the scene files may name.
    static void registerTypes();

    // A play script's raw input is handed over first; a frame at which the script ends the run
    // (`end`) is not run (false).
    bool frame(float realDelta);
    bool quitRequested() const;
    // The run is over (any way): in a mission the log says where the player's vehicle is, as
    // `quit` does, so that a run and its replay can be compared.
    void finish();
    World& world() { return *world_; }
    PrefStore& prefs() { return *prefs_; }
    SoakDriver* soak() { return soak_; }
    // Whether the save data held the player's quality level (else the window picks one).
    bool qualityStored() const { return qualityStored_; }

  private:
    GameOptions options_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<RenderSettings> renderSettings_;
    std::unique_ptr<MobileInputMode> mobileInput_;
    std::unique_ptr<Gamepad> gamepad_;
    std::unique_ptr<TrafficSettings> traffic_;
    std::unique_ptr<World> world_;
    SoakDriver* soak_ = nullptr;
    ScriptDriver* driver_ = nullptr;
    bool ended_ = false;
    bool finished_ = false;
    bool qualityStored_ = false;
};

} // namespace fl
