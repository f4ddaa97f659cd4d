#pragma once

namespace fl {

class World;

// Hands an earned reward to the reward dispatcher, when there is one (its instance is set and
// alive); otherwise nothing is paid. Main loop only. True when the dispatcher was called.
bool giveRewardIfDispatcher(World& world);

} // namespace fl
