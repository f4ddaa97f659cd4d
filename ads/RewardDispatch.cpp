#include "ads/RewardDispatch.h"

#include "game/screens/OnRewardedComplete.h"
#include "platform/core/Log.h"

namespace fl {

bool giveRewardIfDispatcher(World& world) {
    OnRewardedComplete* dispatcher = OnRewardedComplete::instance.tryGet();
    if (!dispatcher) return false;
    // Called by name: the dispatcher's library uses this one, so it cannot be linked back.
    if (!world.callOp(*dispatcher, "GiveReward")) {
        Log::error("OnRewardedComplete has no GiveReward operation; no reward paid");
        return false;
    }
    return true;
}

} // namespace fl
