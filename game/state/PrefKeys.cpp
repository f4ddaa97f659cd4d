/*
 * Holds the table of preference names and their kinds, and answers lookups against it. The table
 * is built on the first call of all() from a literal list plus two numbered families, and kindOf
 * searches that same table, so a key added to the list is known to both.
 */
#include "game/state/PrefKeys.h"

namespace fl {

const std::vector<PrefKey>& PrefKeys::all() {
    // A function-local static is initialised once, even with several threads calling, and lives
    // until the program ends, so callers may keep the returned reference.
    static const std::vector<PrefKey> keys = [] {
        using K = PrefKind;
        std::vector<PrefKey> k = {
            // mission, progress and money
            {"CurrentLevel", K::Int},
            {"UnLockLevel", K::Int},
            {"Vehicle", K::Int},
            {"activecheck", K::Int},
            {"TotalEarning", K::Int},
            {"repeatcom", K::Int},
            {"ShowStartCutScene", K::Int},
            {"Props", K::Int},
            // outcome of the last mission
            {"GameOver", K::String},
            {"HitOver", K::String},
            {"Earning", K::Int},
            {"Time", K::Int},
            {"Stars", K::Int},
            {"FailReason", K::String},
            // rewarded videos
            {"R", K::String},
            {"FreeCash", K::Int},
            {"dailyRewardD", K::Int},
            // daily-reward calendar
            {"dailyRewardDay", K::Int},
            {"dailyRewardLast", K::Int},
            {"dailyRewardFirst", K::Int},
            {"dailyRewardShown", K::Int},
            {"dailyRewardDoubled", K::Int},
            // first run, profile
            {"FirstStart", K::Int},
            {"FirstTime", K::Int},
            {"Privacy", K::Int},
            {"GamePlayHandPref", K::Int},
            {"PrivacyHandPref", K::Int},
            {"login", K::Int},
            {"playerName", K::String},
            {"userAvatar", K::Int},
            // settings
            {"Controls", K::Int},
            {"ControlLeftRight", K::Int},
            {"Sound", K::Float},
            {"Music", K::Float},
            {"Senstivity", K::Float},
            {"Quality", K::Int},
            {"Shadow", K::Int},
            // the mission's one-time hint of the driving keys has been shown
            {"KeyHintShown", K::Int},
            // read, never written
            {"RateUs", K::Int},
            {"DayNight", K::Int},
            {"Particels", K::Int},
        };
        // The two families count differently: vehicles run from 1 to kVehicles inclusive, stars
        // from 0 to kLevelStars - 1. With 10 and 30 that adds "Vehicle1" to "Vehicle10" and
        // "LevelStar0" to "LevelStar29".
        for (int n = 1; n <= kVehicles; ++n) k.push_back({vehicle(n), K::Int});
        for (int i = 0; i < kLevelStars; ++i) k.push_back({levelStar(i), K::Int});
        return k;
    }();
    return keys;
}

// Exact, case-sensitive match by linear search. "Vehicle3" gives Int, while "Vehicle11" is outside
// the table and gives nullopt, which callers must handle before they use the kind.
std::optional<PrefKind> PrefKeys::kindOf(std::string_view key) {
    for (const auto& k : all())
        if (k.name == key) return k.kind;
    return std::nullopt;
}

const char* prefKindName(PrefKind k) {
    switch (k) {
    case PrefKind::Int:
        return "int";
    case PrefKind::Float:
        return "float";
    case PrefKind::String:
        return "string";
    }
    // Reached only by a value that is none of the enumerators, such as a bad cast; the caller
    // still gets a printable text.
    return "?";
}

} // namespace fl
