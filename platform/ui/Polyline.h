#pragma once
#include "platform/ui/UiElement.h"

#include <vector>

namespace fl {

// A line through points of the canvas (pixels of the reference frame, moved by the object's
// position as a rect is), `width` pixels wide: a route on a map. `filled` draws the convex shape
// the points enclose instead (a marker). Code sets the points; it lets presses through.
class Polyline final : public UiElement {
  public:
    Polyline() { blocksInput = false; }

    std::vector<glm::vec2> points;
    float width = 6;
    bool filled = false;
    glm::vec4 color{1, 1, 1, 1};

    static void describe(Schema<Polyline>& s);
};

} // namespace fl
