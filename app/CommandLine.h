#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fl {

// firelane [--headless | --window] [--data-dir DIR] [--assets DIR] [--scene NAME] [--seconds S]
//          [--script FILE] [--seed N] [--log FILE] [--remote-config on|off] [--network on|off]
// firelane prefs [--data-dir DIR]
// firelane prefs set KEY int|float|string VALUE [--data-dir DIR]
// firelane check-scenes [--assets DIR]
struct CommandLine {
    enum class Command { Run, Prefs, PrefsSet, CheckScenes, Help };
    Command command = Command::Run;
    bool headless = false;
    bool window = false;
    std::string dataDir;
    std::string assetsDir;
    std::string scene;
    std::optional<double> seconds;
    std::string script;
    unsigned seed = 1;
    std::string logFile;
    bool remoteConfig = true;
    bool network = true; // --network off: the device is unreachable
    // prefs set
    std::string key, kind, value;

    // Throws std::runtime_error with a message for the user.
    static CommandLine parse(const std::vector<std::string>& args);
    static const char* usage();
};

} // namespace fl
