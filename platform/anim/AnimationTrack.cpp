/*
 * Poses one target object at a given time from up to four independent key lists: position,
 * rotation, scale and active. The first three are blended between the neighbouring keys that
 * span() finds, while active switches in steps. apply() keeps no state of its own: the caller
 * passes its last result back in, so the object is switched only on a change.
 */
#include "platform/anim/AnimationTrack.h"

#include "platform/core/SceneObject.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

namespace fl {

namespace {

// The key span that holds `t`: indices i, j and the weight of j (i == j outside the keys).
struct Span {
    size_t i, j;
    float w;
};

// Needs at least one key and ascending times. Between the ends, upper_bound finds the first key
// after t, so j is at least 1. For times 0, 1, 3 and t = 2 this gives i = 1, j = 2 and w = 0.5.
// Where two keys share a time, the later one counts from that time on.
Span span(const List<float>& times, float t) {
    const size_t n = times.size();
    if (t <= times.front()) return {0, 0, 0};
    if (t >= times.back()) return {n - 1, n - 1, 0};
    size_t j = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    size_t i = j - 1;
    float len = times[j] - times[i];
    return {i, j, len > 0 ? (t - times[i]) / len : 1.0f};
}

template <class V>
std::string countProblem(const char* what, const List<float>& times, const List<V>& values) {
    if (times.size() != values.size())
        return std::string(what) + ": " + std::to_string(times.size()) + " key times for " +
               std::to_string(values.size()) + " values";
    // Equal neighbouring times pass, which allows a jump between two values.
    if (!std::is_sorted(times.begin(), times.end()))
        return std::string(what) + ": key times go backwards";
    return {};
}

} // namespace

// Takes the last entry of each list as its latest, which holds for sorted times. Without keys the
// result is 0.
float AnimationTrack::lastKeyTime() const {
    float last = 0;
    for (const List<float>* times : {&positionTimes, &rotationTimes, &scaleTimes, &activeTimes})
        if (!times->empty()) last = std::max(last, times->back());
    return last;
}

// Returns the first problem found, or an empty text when there is none. apply() does not call
// this; it tests the counts itself and skips a list that does not match.
std::string AnimationTrack::problem() const {
    if (!target.alive()) return "no target object";
    for (std::string p : {countProblem("positions", positionTimes, positions),
                          countProblem("rotations", rotationTimes, rotations),
                          countProblem("scales", scaleTimes, scales),
                          countProblem("actives", activeTimes, actives)})
        if (!p.empty()) return p;
    return {};
}

int AnimationTrack::apply(float t, int lastActive) const {
    SceneObject* target_ = target.tryGet();
    if (!target_) return lastActive; // gone with its object: nothing left to pose
    SceneObject& o = *target_;
    if (!positions.empty() && positions.size() == positionTimes.size()) {
        Span s = span(positionTimes, t);
        o.setLocalPosition(glm::mix(positions[s.i], positions[s.j], s.w));
    }
    if (!rotations.empty() && rotations.size() == rotationTimes.size()) {
        Span s = span(rotationTimes, t);
        glm::quat a = quatFromEuler(rotations[s.i]);
        glm::quat b = quatFromEuler(rotations[s.j]);
        // A quaternion and its negative are the same rotation. Flipping one makes the blend take
        // the short way: from 350 to 10 degrees about one axis it turns 20 degrees, not 340.
        if (glm::dot(a, b) < 0) b = -b;
        o.setLocalRotation(glm::slerp(a, b, s.w));
    }
    if (!scales.empty() && scales.size() == scaleTimes.size()) {
        Span s = span(scaleTimes, t);
        o.setLocalScale(glm::mix(scales[s.i], scales[s.j], s.w));
    }
    // -1 means no active keys were applied. It equals neither 0 nor 1, so passing it in as
    // lastActive forces the next switch.
    if (actives.empty() || actives.size() != activeTimes.size()) return -1;
    // Steps: the last key at or before t, the first one before the keys begin.
    size_t k = static_cast<size_t>(std::upper_bound(activeTimes.begin(), activeTimes.end(), t) -
                                   activeTimes.begin());
    int on = actives[k == 0 ? 0 : k - 1] != 0 ? 1 : 0;
    // Comparing with the last result, not with the object, leaves a change made elsewhere in place
    // until the keyed value changes.
    if (on != lastActive) o.setActive(on == 1);
    return on;
}

void AnimationTrack::describe(Schema<AnimationTrack>& s) {
    s.field("target", &AnimationTrack::target)
        .field("positionTimes", &AnimationTrack::positionTimes)
        .field("positions", &AnimationTrack::positions)
        .field("rotationTimes", &AnimationTrack::rotationTimes)
        .field("rotations", &AnimationTrack::rotations)
        .field("scaleTimes", &AnimationTrack::scaleTimes)
        .field("scales", &AnimationTrack::scales)
        .field("activeTimes", &AnimationTrack::activeTimes)
        .field("actives", &AnimationTrack::actives);
}

} // namespace fl
