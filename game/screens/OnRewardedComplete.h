#pragma once
#include "ads/RewardDispatch.h"

namespace fl {

// Pays rewarded videos: the screen that asked for one stored the reward kind in "R" and the ad
// facade raised "FreeCash"; when a network reports the reward, GiveReward grants that kind once.
// Lives with the persistent ad facade, so a video can pay whichever scene is loaded.
class OnRewardedComplete : public RewardReceiver {
  public:
    static inline Ref<OnRewardedComplete> instance;

    // The first dispatcher stays; a later one removes its own object.
    void onCreate() override;

    // A network reports that the player earned the reward (on the main loop).
    void GiveReward() override;

    static void describe(Schema<OnRewardedComplete>& s);

  private:
    void showCoins();
};

} // namespace fl
