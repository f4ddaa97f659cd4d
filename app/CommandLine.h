#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fl {

// firelane [--headless | --window] [--data-dir DIR] [--assets DIR] [--scene NAME] [--seconds S]
//          [--until-scene NAME] [--script FILE] [--seed N] [--log FILE] [--remote-config on|off]
//          [--gles] [--quality 0|1|2] [--screenshot-at SECONDS FILE]... [--stats]
//          [--network on|off] [--slow F] [--record FILE]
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
    std::string untilScene; // headless: stop after the frame in which this scene loaded
    std::string script;
    unsigned seed = 1;
    std::string logFile;
    bool remoteConfig = true;
    // The window: an OpenGL ES 3.0 context instead of desktop GL 3.3, the starting quality
    // level, pictures taken at run times, statistics printed at the end.
    bool gles = false;
    std::optional<int> quality;
    struct Shot {
        double at;
        std::string file;
    };
    std::vector<Shot> screenshots;
    bool stats = false;
    bool network = true; // --network off: the device is unreachable
    // The window's game clock runs this many times slower than real time (a developer's aid
    // for playing at the pace of screenshots); 1: real time.
    double slow = 1;
    std::string record; // the window: the person's session into this play script
    // prefs set
    std::string key, kind, value;

    // Throws std::runtime_error with a message for the user.
    static CommandLine parse(const std::vector<std::string>& args);
    static const char* usage();
};

} // namespace fl
