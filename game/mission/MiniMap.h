#pragma once
#include "platform/core/World.h"

#include <glm/glm.hpp>
#include <vector>

namespace fl {

class Label;

// The mission's map, on the object whose image is the map's area: the level's route seen from
// above (start heading up), what is left of it brighter, the finish, and the player's vehicle as
// a marker turned to its heading. It also writes the distance left along the route and the
// vehicle's speed into the HUD's labels. Nothing happens until the level has a route and a
// vehicle tagged "Player". Only a run shown on a screen keeps it (World::onScreen): nothing the
// game decides reads it.
class MiniMap : public Behaviour {
  public:
    Ref<SceneObject> routeLine;    // a Polyline: the whole route
    Ref<SceneObject> leftLine;     // a Polyline: from the vehicle to the finish
    Ref<SceneObject> playerMarker; // a filled Polyline: the vehicle as an arrowhead
    Ref<SceneObject> finishMarker; // a filled Polyline: the finish as a diamond
    float markerSize = 18;         // pixels from the marker's middle to its tip
    Ref<SceneObject> distanceText; // a Label: metres left
    Ref<SceneObject> speedText;    // a Label: km/h
    float margin = 24;             // pixels kept free inside the map's edge

    // Metres along the route from the vehicle to the finish; -1 before the map has a route.
    float metresLeft() const { return metresLeft_; }
    // The canvas point of a world position on this map.
    glm::vec2 toMap(glm::vec3 world) const;

    // Every other object of the scene exists; the level may not be chosen yet.
    void onStart() override;
    // After the vehicle has moved for the frame.
    void onLateFrame() override;

    static void describe(Schema<MiniMap>& s);

  private:
    bool fit();
    // The route segment the vehicle is on: near the last one, unless it is far from it.
    size_t nearestSegment(glm::vec3 at) const;

    std::vector<glm::vec3> route_;
    glm::vec2 origin_{0}; // canvas point of world (0, 0)
    float scale_ = 0;     // canvas pixels per metre
    glm::vec4 frame_{0};  // the map's rect on the canvas
    size_t segment_ = 0;
    size_t drawnSegment_ = static_cast<size_t>(-1); // the segment the line left was drawn from
    float metresLeft_ = -1;
    long shownMetres_ = -1, shownSpeed_ = -1;
    Ref<SceneObject> player_;
};

} // namespace fl
