// addCoins at the ends of the 32-bit total: earning saturates, spending is as it was.
#include "game/state/Coins.h"
#include "platform/prefs/PrefStore.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(Coins, TheTotalSaturatesInsteadOfWrappingRound) {
    struct Case {
        int total;
        int64_t amount;
        int expected;
    } cases[] = {
        {2147483600, 150, INT_MAX}, // a mission's pay on a nearly full purse
        {INT_MAX, 1, INT_MAX},
        {INT_MAX, INT64_MAX, INT_MAX},
        {INT_MAX - 500, 500, INT_MAX},
        {1000, 585, 1585},
        {0, 0, 0},
        {2000, -2000, 0}, // a purchase with exactly the price
        {-50, 100, 50},   // the coin counter may have gone below 0
        {INT_MIN, -1, INT_MIN},
        {INT_MIN, INT_MAX, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " + " + std::to_string(c.amount));
        auto prefs = PrefStore::inMemory();
        prefs->setInt("TotalEarning", c.total);
        EXPECT_EQ(addCoins(*prefs, c.amount), c.expected);
        EXPECT_EQ(prefs->getInt("TotalEarning"), c.expected);
    }
    auto fresh = PrefStore::inMemory(); // an absent total is 0
    EXPECT_EQ(addCoins(*fresh, 100), 100);
}

} // namespace
} // namespace fl
