#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// The game's save format: every key of the preference store with its kind. Readers keep their
// own defaults (they differ between screens for the same key), so no default is listed here.
enum class PrefKind { Int, Float, String };

struct PrefKey {
    std::string name;
    PrefKind kind;
};

class PrefKeys {
  public:
    // Every fixed key, including "Vehicle1".."Vehicle10" and "LevelStar0".."LevelStar29".
    static const std::vector<PrefKey>& all();
    static std::optional<PrefKind> kindOf(std::string_view key);

    // Keys built at run time: a prefix and a decimal number, no leading zeros, no separator.
    static std::string vehicle(int number) { return "Vehicle" + std::to_string(number); }
    static std::string levelStar(int index) { return "LevelStar" + std::to_string(index); }

    static constexpr int kLevels = 20;
    static constexpr int kVehicles = 10;
    static constexpr int kLevelStars = 30;
};

const char* prefKindName(PrefKind k);

} // namespace fl
