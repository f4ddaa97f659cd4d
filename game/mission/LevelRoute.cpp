/*
 * Measures a route as the sum of straight distances between neighbouring waypoints, 0 for fewer
 * than two, and finds the route under the tagged level.
 */
#include "game/mission/LevelRoute.h"

namespace fl {

void LevelRoute::describe(Schema<LevelRoute>& s) {
    s.field("waypoints", &LevelRoute::waypoints);
}

float LevelRoute::length() const {
    float l = 0;
    for (size_t i = 1; i < waypoints.size(); ++i)
        l += glm::length(waypoints.at(i) - waypoints.at(i - 1));
    return l;
}

LevelRoute* LevelRoute::active(const World& world) {
    SceneObject* level = world.findWithTag("Level");
    return level ? level->findInChildren<LevelRoute>() : nullptr;
}

} // namespace fl
