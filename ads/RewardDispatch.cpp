/*
 * Calls the registered reward receiver under the world's guard and reports whether there was one.
 */
#include "ads/RewardDispatch.h"

namespace fl {

bool giveRewardIfDispatcher(World& world) {
    RewardReceiver* receiver = RewardReceiver::current.tryGet();
    if (!receiver) return false;
    world.guard(receiver, "GiveReward", [&] { receiver->GiveReward(); });
    return true;
}

} // namespace fl
