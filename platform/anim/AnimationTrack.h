#pragma once
#include "platform/core/Component.h"
#include "platform/core/List.h"
#include "platform/core/Ref.h"
#include "platform/core/Schema.h"

#include <glm/glm.hpp>
#include <string>

namespace fl {

class SceneObject;

// The keyframes of one object in one animation state: any of its local position, local
// rotation (Euler degrees), local scale and active flag, each with key times of its own in
// seconds from the start of the state, ascending. Position and scale are interpolated linearly,
// rotation along the shortest arc; the active flag steps at its keys. Before the first key a
// curve holds its first value, after the last one its last value.
class AnimationTrack : public Component {
  public:
    Ref<SceneObject> target;
    List<float> positionTimes;
    List<glm::vec3> positions;
    List<float> rotationTimes;
    List<glm::vec3> rotations;
    List<float> scaleTimes;
    List<glm::vec3> scales;
    List<float> activeTimes;
    List<int> actives; // 0 off, anything else on

    // The time of the last key of any curve (0 without keys).
    float lastKeyTime() const;
    // What is wrong with the keys (counts that differ, times that go backwards); "" when fine.
    std::string problem() const;

    // Poses the target for `t` seconds into the state; a curve whose keys have a problem() is
    // left out (its times must be ascending). The active flag is only written when its
    // stepped value differs from `lastActive` (-1: always), so game code may switch the object
    // between keys; returns the stepped value (-1 without active keys).
    int apply(float t, int lastActive) const;

    static void describe(Schema<AnimationTrack>& s);
};

} // namespace fl
