#pragma once
#include "platform/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace fl {

class Tweens;

enum class LoopType {
    Restart, // each cycle starts again from the start value
    Yoyo     // every second cycle runs backwards
};

// A handle to a running tween, to set it up builder-style right after it is made:
//   tweens.fillTo(bar, 1, 3).delay(1).onComplete([this] { ... });
// Once the tween has ended (completed or killed) the handle does nothing. A handle must not be
// used after its Tweens is gone.
class Tween {
  public:
    Tween() = default;

    Tween& delay(float seconds);
    Tween& ease(Ease e);
    // Runs once, inside the dispatch guard, in the frame the tween reaches its end value.
    Tween& onComplete(std::function<void()> fn);
    // `count` cycles in all; -1 loops forever (and so never completes).
    Tween& loops(int count, LoopType type = LoopType::Restart);
    // Advances with real time instead of scaled time (goes on while the game is paused).
    Tween& realtime(bool on = true);

    // Stops it; with `complete` it first jumps to its end value and runs onComplete.
    void kill(bool complete = false);
    bool active() const; // still running (or waiting out its delay)

  private:
    friend class Tweens;
    Tween(Tweens* owner, uint64_t id) : owner_(owner), id_(id) {}
    Tweens* owner_ = nullptr;
    uint64_t id_ = 0;
};

} // namespace fl
