#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>
#include <string>

namespace fl {
template <class T> class Schema;

// A billboard effect (fire, smoke, a water jet, the coin pick-up sparkle) that emits while its
// object is active and it is playing. The window simulates and draws the particles; headless runs
// keep the settings only, so no game logic may depend on a particle.
//
// `effect` picks the look: "fire", "smoke", "water", "sparkle". `rate` is particles per second,
// `lifetime` and `speed` their life in seconds and starting speed along the object's +Y, `size`
// their size in metres. A non-looping effect emits for `duration` seconds after it starts playing.
class ParticleSystem : public Component {
  public:
    std::string effect = "fire";
    float rate = 30;
    float lifetime = 1.2f;
    float speed = 2;
    float size = 0.6f;
    glm::vec4 color{1, 1, 1, 1};
    bool playOnStart = true;
    bool loop = true;
    float duration = 1;

    void Play() {
        state_ = State::Playing;
        ++plays_;
    }
    void Stop() { state_ = State::Stopped; }
    // Until Play or Stop is called, it plays when `playOnStart` is set.
    bool isPlaying() const {
        return state_ == State::Initial ? playOnStart : state_ == State::Playing;
    }
    // Moves on with every Play, so a renderer can restart a one-shot effect.
    unsigned plays() const { return plays_; }

    static void describe(Schema<ParticleSystem>& s);

  private:
    enum class State { Initial, Playing, Stopped };
    State state_ = State::Initial;
    unsigned plays_ = 0;
};

} // namespace fl
