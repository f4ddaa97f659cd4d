#pragma once
#include <filesystem>
#include <string>

namespace fl {

// Where user data and the game's assets live.
class Paths {
  public:
    // The given folder, else $XDG_DATA_HOME/firelane, else ~/.local/share/firelane.
    static std::filesystem::path dataDir(const std::string& given);
    // The given folder, else $FL_ASSETS, else assets/ beside the build folder of the binary,
    // else ./assets.
    static std::filesystem::path assetsDir(const std::string& given);
};

} // namespace fl
