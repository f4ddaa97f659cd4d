#include "game/state/Coins.h"

#include "platform/prefs/PrefStore.h"

#include <algorithm>
#include <limits>

namespace fl {

int addCoins(PrefStore& prefs, int64_t amount) {
    const int64_t sum = int64_t(prefs.getInt("TotalEarning")) + amount;
    const int total = static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(),
                                                           std::numeric_limits<int>::max()));
    prefs.setInt("TotalEarning", total);
    return total;
}

} // namespace fl
