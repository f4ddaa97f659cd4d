#pragma once
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace fl {

inline float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Turns `o` about the world up axis through `pivot`; a turn of 0 leaves its pose exactly as it
// is.
inline void orbit(SceneObject& o, glm::vec3 pivot, float degrees, glm::vec3 axis = {0, 1, 0}) {
    if (degrees != 0) o.rotateAround(pivot, axis, degrees);
}

} // namespace fl
