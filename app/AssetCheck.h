#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace fl {

// `firelane check-scenes`: reads every asset the game reads, the way the game reads it, before a
// player meets a fault in one: the scenes with their parts and their layout (LayoutCheck), the
// scenes the flow loads by name, the level file, the ad networks' and the remote configuration, the
// play scripts (their clicks name classes and operations that exist) and the sounds. Main thread;
// the component classes must be registered (Game::registerTypes).
class AssetCheck {
  public:
    // One message per fault, "FILE: PATH: what is wrong"; empty when every asset is good.
    static std::vector<std::string> run(const std::filesystem::path& assetsDir);
    // How many files the last run read.
    static int filesRead();
};

} // namespace fl
