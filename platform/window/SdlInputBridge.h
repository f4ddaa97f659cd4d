#pragma once
#include "platform/input/Key.h"
#include "platform/uidraw/CanvasViewport.h"
#include "platform/window/PlayerInput.h"

#include <SDL.h>
#include <bitset>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>

namespace fl {

class World;
class BannerView;

// Turns the window's SDL events into the game's input, through the same injection the play
// scripts use: the mouse is one finger (touch 0), SDL touch events are fingers of their own,
// typed text reaches the focused input field, keys become the game's keys (arrows or WASD drive
// and steer, space brakes, Escape is the back key), and a connected game controller feeds the
// Gamepad service. Points are mapped from the window onto the canvas; a press in the letterbox
// bars or on an ImGui window (the inspector) is not the game's.
//
// The sandboxes' adverts sit over the game as on a phone: a tap on a full-screen advert's close
// control closes it (what the play-script action `close-ad` does), a tap elsewhere on it is a
// tap on the advert, a tap on a banner clicks the banner; none of them reaches the game.
//
// Everything reaches the game through PlayerInput, whose listener hears it (a recording).
//
// Main thread. Call handle() for each polled event and beginFrame() once before World::frame.
class SdlInputBridge {
  public:
    explicit SdlInputBridge(World& world);
    ~SdlInputBridge();
    SdlInputBridge(const SdlInputBridge&) = delete;
    SdlInputBridge& operator=(const SdlInputBridge&) = delete;

    // True when the event was taken (by the game, an advert or the inspector key); false when it
    // is someone else's (ImGui's, the window's).
    bool handle(const SDL_Event& event, const CanvasViewport& view);
    // The game controller's sticks and triggers into the Gamepad service. An idle controller
    // leaves the service alone, so the autopilot can drive through it.
    void beginFrame();

    // F1 shows and hides the inspector.
    bool inspectorOpen() const { return inspectorOpen_; }
    void setInspectorOpen(bool open) { inspectorOpen_ = open; }

    // The path the bridge's input takes into the game.
    PlayerInput& player() { return player_; }

    static constexpr int kFirstFingerId = 1000; // touch ids of SDL fingers start here
    static constexpr float kStickDeadZone = 0.15f;

  private:
    enum class Target { None, Game, AdClose, AdBody, Banner };
    struct Press {
        Target target = Target::None;
        std::shared_ptr<BannerView> banner;
    };

    Press pressAt(glm::vec2 canvasPoint);
    void release(const Press& press, glm::vec2 canvasPoint);
    bool key(const SDL_KeyboardEvent& e);
    bool imguiWantsMouse() const;
    bool imguiWantsKeyboard() const;
    void openController(int deviceIndex);
    void closeController(SDL_JoystickID id);

    void touch(PlayerEvent::Kind kind, int id, glm::vec2 at);

    World& world_;
    PlayerInput player_;
    bool inspectorOpen_ = false;
    std::bitset<kKeyCount> keysDown_; // pressed here and not let go yet
    Press mouse_;
    glm::vec2 mouseAt_{-1, -1};
    struct Finger {
        int id;
        Press press;
    };
    std::unordered_map<SDL_FingerID, Finger> fingers_;
    int nextFinger_ = kFirstFingerId;
    SDL_GameController* controller_ = nullptr;
    SDL_JoystickID controllerId_ = -1;
    bool padActive_ = false;
};

} // namespace fl
