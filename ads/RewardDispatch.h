#pragma once
#include "platform/core/World.h"

namespace fl {

// What pays an earned rewarded video. The game's reward dispatcher is one; it registers itself
// here, so the ad code reaches it without depending on the screens that depend on the ads.
class RewardReceiver : public Behaviour {
  public:
    static inline Ref<RewardReceiver> current;
    virtual void GiveReward() = 0;
};

// Hands an earned reward to the registered receiver, when it is alive; otherwise nothing is
// paid. Main loop only. True when the receiver was called.
bool giveRewardIfDispatcher(World& world);

} // namespace fl
