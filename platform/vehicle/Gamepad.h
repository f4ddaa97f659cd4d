#pragma once

namespace fl {

// A game controller's driving axes. The desktop frontend fills it from a connected pad; the
// autopilot drives through it as a pad would, so both reach the vehicle by the player's path.
// Provided to the world (world.service<Gamepad>()). Main thread only.
class Gamepad {
  public:
    struct State {
        float steer = 0;    // -1 full left .. 1 full right
        float throttle = 0; // 0 .. 1
        float brake = 0;    // 0 .. 1; held at a standstill it reverses
        bool handbrake = false;
    };

    const State& state() const { return state_; }
    // Values outside their ranges are limited to them.
    void setState(State s);
    void release() { state_ = State{}; }

  private:
    State state_;
};

} // namespace fl
