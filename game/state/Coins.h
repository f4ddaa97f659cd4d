#pragma once
#include <cstdint>

namespace fl {
class PrefStore;

// Adds earned coins to "TotalEarning". The total saturates at the largest 32-bit value instead of
// wrapping round to a debt; spending (a negative amount) is not limited here.
// Returns the new total.
int addCoins(PrefStore& prefs, int64_t amount);

} // namespace fl
