/*
 * Reveals the stars with a countdown that restarts after each one, until the shown count reaches
 * the stored result.
 */
#include "game/mission/resultstars.h"

#include "game/state/PrefRange.h"
#include "platform/prefs/PrefStore.h"

namespace fl {

void resultstars::onStart() {
    for (auto& star : starFX) star->setActive(false);
    currentEa = 0;
    isEnd = false;
    currentDelay = delay;
    ea = prefInRange(world().get<PrefStore>(), "Stars", 0, 0, starFX.count());
}

void resultstars::onFrame() {
    if (isEnd) return;
    currentDelay -= time().deltaTime;
    if (currentDelay > 0) return;
    // Tested before indexing, so zero stars simply ends after one delay. With a delay of 0.5 and
    // two stars, they appear at about 0.5 s and 1 s.
    if (currentEa == ea) {
        isEnd = true;
        return;
    }
    currentDelay = delay;
    starFX[currentEa]->setActive(true);
    ++currentEa;
}

void resultstars::describe(Schema<resultstars>& s) {
    s.field("starFX", &resultstars::starFX).field("delay", &resultstars::delay);
}

} // namespace fl
