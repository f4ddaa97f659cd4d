#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fl {

struct SoakOptions {
    std::filesystem::path dataDir; // a fresh folder is best: the session starts at first launch
    std::filesystem::path assetsDir;
    uint64_t seed = 1;
    double wallSeconds = 60;       // how long it runs, in the machine's time
    std::filesystem::path logFile; // the whole log goes here
};

struct SoakReport {
    double gameSeconds = 0;
    int frames = 0, starts = 0, clicks = 0, refused = 0, backKeys = 0, adsClosed = 0, drives = 0;
    std::vector<std::string> scenes;     // every scene switch, in order
    std::vector<std::string> unexpected; // error lines other than refused clicks
};

// A randomized session headless (SoakDriver). When the game quits (the main menu's exit) it is
// started again on the same data folder, as a player would. Reads back the log at the end.
SoakReport runSoak(const SoakOptions& options);

} // namespace fl
