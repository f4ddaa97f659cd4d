/*
 * Keeps one current state per layer and turns elapsed time into poses. On each late frame
 * advance() takes triggers, adds time and hands finished states over to their successors, and only
 * then poses all layers; play() enters a state directly and poses it at once. Both go through
 * enter(), which sets the layer's state, time and per-track values together, and pose() relies on
 * that. Triggers are shared by all layers until one layer uses them up.
 */
#include "platform/anim/Animator.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace fl {

// Default states are entered in list order, so a later one on the same layer replaces an earlier
// one. An unknown name throws here, and the names after it are not played.
void Animator::onEnabled() {
    for (const std::string& name : defaultStates) play(name);
}

void Animator::onLateFrame() {
    advance(unscaledTime ? time().unscaledDeltaTime : time().deltaTime);
}

// The first state with the name wins, and references that no longer resolve are skipped. Throwing
// on a miss lets callers use the result without a check.
AnimationState& Animator::stateNamed(const std::string& stateName) const {
    for (auto& s : states)
        if (AnimationState* st = s.tryGet(); st && st->stateName == stateName) return *st;
    throw EngineError("the animation controller on \"" + object().name() + "\" has no state \"" +
                      stateName + "\"");
}

bool Animator::hasState(const std::string& stateName) const {
    for (auto& s : states)
        if (AnimationState* st = s.tryGet(); st && st->stateName == stateName) return true;
    return false;
}

// Finds the layer or inserts it where layers_ stays sorted: with layers 0 and 2, index 1 goes
// between them. An insertion can move the other layers, so a Layer reference taken earlier must
// not be used after one.
Animator::Layer& Animator::layer(int index) {
    auto it = std::lower_bound(layers_.begin(), layers_.end(), index,
                               [](const Layer& l, int i) { return l.index < i; });
    if (it == layers_.end() || it->index != index) {
        Layer l;
        l.index = index;
        it = layers_.insert(it, std::move(l));
    }
    return *it;
}

const Animator::Layer* Animator::findLayer(int index) const {
    for (auto& l : layers_)
        if (l.index == index) return &l;
    return nullptr;
}

void Animator::play(const std::string& stateName, float normalizedTime) {
    AnimationState& s = stateNamed(stateName);
    Layer& l = layer(s.layer);
    enter(l, s, normalizedTime * s.duration());
    pose(l);
}

void Animator::enter(Layer& l, AnimationState& s, float t) {
    l.state = Ref<AnimationState>(s);
    l.time = t;
    // -1 makes the first apply() write the active flag whatever the object's flag is now.
    l.trackActive.assign(s.tracks.size(), -1);
    for (size_t i = 0; i < s.tracks.size(); ++i) {
        const AnimationTrack* track = s.tracks[i].tryGet();
        std::string problem = track ? track->problem() : "the track is missing";
        if (problem.empty()) continue;
        l.trackActive[i] = -2;
        const Ref<AnimationTrack>& ref = s.tracks[i];
        // A track already reported is still left out, just not logged again. A missing track has
        // no entry in reported_, so it is logged at each entry.
        if (track && std::find(reported_.begin(), reported_.end(), ref) != reported_.end())
            continue;
        if (track) reported_.push_back(ref);
        Log::error("animation state \"" + s.stateName + "\" on \"" + object().name() +
                   "\": track " + std::to_string(i) + " left out: " + problem);
    }
}

void Animator::pose(Layer& l) {
    const AnimationState* s = l.state.tryGet();
    if (!s) return;
    const float d = s->duration();
    float t = l.time;
    if (s->loop) {
        // Only the local time is wrapped; l.time runs on. With a length of 2, time 5 poses at 1,
        // and -0.5 poses at 1.5 after the correction below.
        t = std::fmod(t, d);
        if (t < 0) t += d;
    } else {
        t = std::clamp(t, 0.0f, d);
    }
    // trackActive was sized on entry, so tracks added to the state since then wait for the next
    // entry.
    for (size_t i = 0; i < s->tracks.size() && i < l.trackActive.size(); ++i) {
        if (l.trackActive[i] == -2) continue;
        if (const AnimationTrack* track = s->tracks[i].tryGet())
            l.trackActive[i] = track->apply(t, l.trackActive[i]);
    }
}

void Animator::advance(float dt) {
    // Every layer a state names exists before the pass, so entering a state never moves them.
    for (auto& st : states)
        if (const AnimationState* state = st.tryGet()) layer(state->layer);
    for (Layer& l : layers_) {
        const AnimationState* s = l.state.tryGet();
        if (!s) continue;
        // A transition by trigger: the first trigger of the state's list that is set.
        for (const std::string& trigger : s->triggers) {
            auto it = std::find(triggers_.begin(), triggers_.end(), trigger);
            const std::string* target = s->targetFor(trigger);
            if (it == triggers_.end() || !target) continue;
            // The lookup comes before the erase, so a target name that throws leaves the trigger
            // set. Once erased, it is gone for the layers visited later in this pass.
            AnimationState& next = stateNamed(*target);
            triggers_.erase(it);
            enter(layer(next.layer), next, 0);
            break;
        }
        // The trigger may have changed this layer's state, so time must advance with the new
        // state's speed.
        s = l.state.tryGet();
        if (!s) continue;
        l.time += dt * speed * s->speed;
        const float d = s->duration();
        if (!s->loop && !s->next.empty() && l.time >= d) {
            AnimationState& next = stateNamed(s->next);
            // The overshoot carries over: a state of 1 second at time 1.25 starts the next one at
            // 0.25.
            const float over = l.time - d;
            if (next.layer != l.index) l.state.reset(); // handed over to another layer
            enter(layer(next.layer), next, over);
        }
    }
    // Layers pose in ascending index, so where two write the same value of an object, the higher
    // index wins.
    for (Layer& l : layers_) pose(l);
}

void Animator::SetTrigger(std::string trigger) {
    if (!triggerSet(trigger)) triggers_.push_back(std::move(trigger));
}

void Animator::ResetTrigger(std::string trigger) {
    std::erase(triggers_, trigger);
}

bool Animator::triggerSet(const std::string& trigger) const {
    return std::find(triggers_.begin(), triggers_.end(), trigger) != triggers_.end();
}

float Animator::normalizedTime(int layerIndex) const {
    const Layer* l = findLayer(layerIndex);
    const AnimationState* s = l ? l->state.tryGet() : nullptr;
    return s ? l->time / s->duration() : 0.0f;
}

const AnimationState* Animator::currentState(int layerIndex) const {
    const Layer* l = findLayer(layerIndex);
    return l ? l->state.tryGet() : nullptr;
}

std::string Animator::currentStateName(int layerIndex) const {
    const AnimationState* s = currentState(layerIndex);
    return s ? s->stateName : std::string();
}

void Animator::describe(Schema<Animator>& s) {
    s.field("states", &Animator::states)
        .field("defaultStates", &Animator::defaultStates)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime);
    s.op("Play", &Animator::Play)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger);
}

} // namespace fl
