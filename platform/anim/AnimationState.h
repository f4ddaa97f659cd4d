#pragma once
#include "platform/anim/AnimationTrack.h"
#include "platform/core/Component.h"
#include "platform/core/List.h"
#include "platform/core/Ref.h"
#include "platform/core/Schema.h"

#include <string>

namespace fl {

// One state of an animation controller: tracks that play together on one layer, once or looped.
// A state that plays once may hand over to `next` when it ends; otherwise it holds its last pose
// while its time runs on. A trigger named in `triggers` moves the layer on to the state at the
// same place in `triggerTargets`.
class AnimationState : public Component {
  public:
    std::string stateName;
    int layer = 0;
    float length = 0; // seconds; 0: the last key of its tracks
    bool loop = false;
    float speed = 1;
    std::string next;
    List<std::string> triggers;
    List<std::string> triggerTargets;
    List<Ref<AnimationTrack>> tracks;

    // The length a pass takes, never 0 (a state without keys lasts a millisecond).
    float duration() const;
    // The state to go to on `trigger`; nullptr when it has no such transition.
    const std::string* targetFor(const std::string& trigger) const;

    static void describe(Schema<AnimationState>& s);
};

} // namespace fl
