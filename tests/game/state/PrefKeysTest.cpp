/*
 * Checks how numbered preference keys are spelled, that the key list has no duplicates, and which
 * value kind belongs to a key.
 */
#include "game/state/PrefKeys.h"

#include <gtest/gtest.h>
#include <set>

namespace fl {
namespace {

TEST(PrefKeys, BuiltKeysHaveNoSeparatorOrLeadingZeros) {
    EXPECT_EQ(PrefKeys::vehicle(1), "Vehicle1");
    EXPECT_EQ(PrefKeys::vehicle(10), "Vehicle10");
    EXPECT_EQ(PrefKeys::levelStar(0), "LevelStar0");
    EXPECT_EQ(PrefKeys::levelStar(29), "LevelStar29");
}

TEST(PrefKeys, EveryKeyIsListedOnceWithItsKind) {
    std::set<std::string> seen;
    // insert reports false in second when the name is already in the set.
    for (auto& k : PrefKeys::all()) EXPECT_TRUE(seen.insert(k.name).second) << k.name;
    struct Case {
        const char* key;
        PrefKind kind;
    } cases[] = {{"Sound", PrefKind::Float},      {"Music", PrefKind::Float},
                 {"Senstivity", PrefKind::Float}, {"GameOver", PrefKind::String},
                 {"R", PrefKind::String},         {"playerName", PrefKind::String},
                 {"Vehicle10", PrefKind::Int},    {"LevelStar29", PrefKind::Int},
                 {"Particels", PrefKind::Int}};
    for (auto c : cases) {
        auto kind = PrefKeys::kindOf(c.key);
        // Must stop here on an unlisted key, since the next line dereferences the optional.
        ASSERT_TRUE(kind) << c.key;
        EXPECT_EQ(*kind, c.kind) << c.key;
    }
    // Just past the ends: vehicles stop at 10 and stars, counted from 0, at 29.
    EXPECT_FALSE(PrefKeys::kindOf("Vehicle11"));
    EXPECT_FALSE(PrefKeys::kindOf("LevelStar30"));
}

} // namespace
} // namespace fl
