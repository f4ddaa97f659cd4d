#include "game/state/Coins.h"

#include "platform/prefs/PrefStore.h"

#include <algorithm>
#include <limits>

namespace fl {

int addCoins(PrefStore& prefs, int64_t amount) {
    // Any amount beyond 2^32 saturates the total anyway; limiting it first keeps the 64-bit sum
    // itself from overflowing.
    constexpr int64_t kSpan = int64_t(1) << 32;
    const int64_t sum = int64_t(prefs.getInt("TotalEarning")) + std::clamp(amount, -kSpan, kSpan);
    const int total = static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    prefs.setInt("TotalEarning", total);
    return total;
}

} // namespace fl
