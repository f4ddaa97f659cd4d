/*
 * Drops a randomly picked stone at a set point when the player enters, then switches the zone off
 * so that it cannot fire again.
 */
#include "game/mission/stonefalltrigger.h"

namespace fl {

void stonefalltrigger::describe(Schema<stonefalltrigger>& s) {
    s.field("stonePrefab", &stonefalltrigger::stonePrefab)
        .field("stoneInstPos", &stonefalltrigger::stoneInstPos);
}

void stonefalltrigger::onZoneEntered(SceneObject& other) {
    if (!other.compareTag("Player")) return;
    if (stonePrefab.empty()) {
        // Nothing to drop: said once, and the zone goes as if it had fallen.
        Log::error("stonefalltrigger on \"" + object().name() + "\": stonePrefab is empty");
        object().setActive(false);
        return;
    }
    // The distribution includes both ends: four templates give indices 0 to 2, two give only 0,
    // and a single one is raised from -1 to 0.
    const int last = std::max(0, static_cast<int>(stonePrefab.size()) - 2);
    const auto i = static_cast<size_t>(std::uniform_int_distribution<int>(0, last)(random_));
    world().instantiate(stonePrefab[i].get(), stoneInstPos->position(), glm::quat(1, 0, 0, 0));
    object().setActive(false);
}

} // namespace fl
