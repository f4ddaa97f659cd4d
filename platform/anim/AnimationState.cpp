/*
 * Answers how long a state's pass lasts and where a trigger leads, and lists the state's fields
 * for the schema.
 */
#include "platform/anim/AnimationState.h"

#include <algorithm>

namespace fl {

float AnimationState::duration() const {
    // A positive length wins over the tracks. With length 0 and tracks ending at 0.5 and 1.2 the
    // result is 1.2; tracks that are gone are skipped.
    float d = length;
    if (d <= 0)
        for (auto& t : tracks)
            if (const AnimationTrack* track = t.tryGet()) d = std::max(d, track->lastKeyTime());
    return std::max(d, 0.001f);
}

const std::string* AnimationState::targetFor(const std::string& trigger) const {
    // The first match wins, and entries without a partner in the other list are ignored. The
    // pointer refers into triggerTargets, so it is good only until that list changes.
    for (size_t i = 0; i < triggers.size() && i < triggerTargets.size(); ++i)
        if (triggers[i] == trigger) return &triggerTargets[i];
    return nullptr;
}

void AnimationState::describe(Schema<AnimationState>& s) {
    s.field("stateName", &AnimationState::stateName)
        .field("layer", &AnimationState::layer)
        .field("length", &AnimationState::length)
        .field("loop", &AnimationState::loop)
        .field("speed", &AnimationState::speed)
        .field("next", &AnimationState::next)
        .field("triggers", &AnimationState::triggers)
        .field("triggerTargets", &AnimationState::triggerTargets)
        .field("tracks", &AnimationState::tracks);
}

} // namespace fl
