#pragma once
#include <glm/glm.hpp>

namespace fl {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen, as step 1 of the frame left it. Positions are pixels of the
// 1920x1080 reference frame, origin at the top left, y down.
struct Touch {
    int id = 0;
    glm::vec2 position{0};
    glm::vec2 delta{0};         // movement since the last frame
    glm::vec2 startPosition{0}; // where it began
    TouchPhase phase = TouchPhase::Began;
};

} // namespace fl
