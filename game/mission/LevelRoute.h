#pragma once
#include "platform/core/List.h"
#include "platform/core/World.h"

namespace fl {

// The way through a level: waypoints along the road from the start point to the finish place,
// for the autopilot and the guidance arrow. It sits on a child of the level root.
class LevelRoute : public Component {
  public:
    List<glm::vec3> waypoints;

    float length() const;

    // The route of the active level (the object tagged "Level"); nullptr when there is none.
    static LevelRoute* active(const World& world);

    static void describe(Schema<LevelRoute>& s);
};

} // namespace fl
