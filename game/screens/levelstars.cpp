/*
 * Counts a delay down frame by frame and turns on one star at each expiry, until the stored value
 * is passed.
 */
#include "game/screens/levelstars.h"

#include "game/state/PrefKeys.h"
#include "game/state/PrefRange.h"
#include "platform/prefs/PrefStore.h"

namespace fl {

void levelstars::onStart() {
    reset();
    // -1 shows no star, v shows stars 0 to v.
    ea = prefInRange(world().get<PrefStore>(), PrefKeys::levelStar(lev), 0, -1, starFX.count() - 1);
}

void levelstars::reset() {
    for (auto& star : starFX) star->setActive(false);
    currentEa = 0;
    isEnd = false;
    currentDelay = delay;
}

void levelstars::onFrame() {
    if (isEnd) return;
    currentDelay -= time().deltaTime;
    if (currentDelay > 0) return;
    // With delay 0.5 and ea = 1, stars 0 and 1 appear at about 0.5 and 1 s; the next expiry finds
    // 2 > 1 and ends.
    if (currentEa < 0 || currentEa > ea) {
        isEnd = true;
        currentEa = 0;
        currentDelay = delay;
        return;
    }
    currentDelay = delay;
    starFX[currentEa]->setActive(true);
    ++currentEa;
}

void levelstars::describe(Schema<levelstars>& s) {
    s.field("starFX", &levelstars::starFX)
        .field("delay", &levelstars::delay)
        .field("lev", &levelstars::lev);
}

} // namespace fl
