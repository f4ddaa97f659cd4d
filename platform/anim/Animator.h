#pragma once
#include "platform/anim/AnimationState.h"
#include "platform/core/World.h"

#include <string>
#include <vector>

namespace fl {

// The animation controller: states of keyframed tracks (AnimationState, AnimationTrack) on one
// or more layers, one current state per layer, played by name or moved on by triggers. It
// advances after every onFrame (in onLateFrame) by the scaled frame time, or the real one with
// `unscaledTime`; a disabled controller stands still and keeps its last pose. Every enabling
// enters the default states from their start.
class Animator : public Behaviour {
  public:
    List<Ref<AnimationState>> states;
    List<std::string> defaultStates; // at most one per layer
    float speed = 1;
    bool unscaledTime = false;

    // The controller is live again: the default states begin.
    void onEnabled() override;
    // Every onFrame of the frame has run: time moves on and the tracks pose their objects.
    void onLateFrame() override;

    // Enters the state on its layer at `normalizedTime` and poses at once. An unknown name is
    // the engine's error.
    void play(const std::string& stateName, float normalizedTime = 0);
    void Play(std::string stateName) { play(stateName); }
    // A trigger stays set until a transition of a current state takes it, or it is reset.
    void SetTrigger(std::string trigger);
    void ResetTrigger(std::string trigger);
    bool triggerSet(const std::string& trigger) const;

    // Time in the current state of `layer` over the state's length: 1 once it has played
    // through once (and more as it goes on); 0 when the layer has no state.
    float normalizedTime(int layer = 0) const;
    const AnimationState* currentState(int layer = 0) const;
    std::string currentStateName(int layer = 0) const;
    bool hasState(const std::string& stateName) const;

    // Moves every layer on by `dt` seconds of animation time (before `speed`): transitions by
    // trigger first, then time, then a hand-over to `next` at the end of a pass, then the pose.
    void advance(float dt);

    static void describe(Schema<Animator>& s);

  private:
    struct Layer {
        int index = 0;
        Ref<AnimationState> state;
        float time = 0;               // seconds into the state
        std::vector<int> trackActive; // last stepped active value per track; -2: left out
    };
    Layer& layer(int index);
    const Layer* findLayer(int index) const;
    AnimationState& stateNamed(const std::string& stateName) const;
    void enter(Layer& l, AnimationState& s, float time);
    void pose(Layer& l);

    std::vector<Layer> layers_; // by index
    std::vector<std::string> triggers_;
    std::vector<Ref<AnimationTrack>> reported_; // tracks whose problem was logged
};

} // namespace fl
