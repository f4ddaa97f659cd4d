#pragma once
#include "platform/input/Key.h"
#include "platform/vehicle/Gamepad.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace fl {

class BannerView;
class World;

// One thing a person handed the game between two frames: what the window's input bridge takes
// from SDL, and what a recording writes and a replay plays back. Touch points are canvas pixels.
struct PlayerEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        KeyTap, // down this frame, up the next (a pad's Back button)
        TouchDown,
        TouchMove,
        TouchUp,
        Text,
        PadSteer,
        PadThrottle,
        PadBrake,
        PadHandbrake, // value 0 or 1
        AppPause,
        AppResume,
        WindowSize,
        AdClose,   // the close control of the full-screen advert
        AdTap,     // a tap on the full-screen advert elsewhere
        BannerTap, // a tap on the main network's banner of unit `text` (the `id`-th shown)
    };
    Kind kind = Kind::KeyTap;
    Key key = Key::Escape;
    int id = 0;       // touch: the finger (0 is the mouse); BannerTap: which banner of the unit
    glm::vec2 at{0};  // touch: where
    float value = 0;  // pad
    int width = 0;    // WindowSize, in window points
    int height = 0;   //
    std::string text; // Text: what was typed; BannerTap: the unit id

    bool operator==(const PlayerEvent&) const = default;
};

// The one path by which a person's input reaches the game between frames: the window's bridge
// hands every event here, and a play script's raw actions come the same way, so a recording
// played back does exactly what the window did. Each event that reached the game is told to the
// listener, in order; one that changed nothing (a mouse let go that the game did not have, a close
// with no advert up) is not. Main thread, between frames.
class PlayerInput {
  public:
    class Listener {
      public:
        virtual ~Listener() = default;
        virtual void heard(const PlayerEvent& event) = 0;
    };

    explicit PlayerInput(World& world) : world_(world) {}

    // False when the event changed nothing.
    bool apply(const PlayerEvent& event);
    // The controller's whole state: an event for each axis or button that changed.
    void pad(const Gamepad::State& state);
    // A tap on this banner view (the bridge knows the view it pressed).
    bool tapBanner(const std::shared_ptr<BannerView>& view);

    void setListener(Listener* listener) { listener_ = listener; }
    Listener* listener() const { return listener_; }

  private:
    bool applyToGame(const PlayerEvent& event);
    World& world_;
    Listener* listener_ = nullptr;
};

} // namespace fl
