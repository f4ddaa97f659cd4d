/*
 * Translates SDL events into PlayerEvents and sends them to the game through player_. A press is
 * classified once, by pressAt, and the mouse or finger remembers that target until it lifts, so
 * where a press began decides who gets its moves and its release. Keys sent down are remembered in
 * keysDown_, so that a key-up or a loss of focus can lift them. The controller is different: SDL
 * events open and close it and deliver its back buttons, while beginFrame polls its axes, D-pad
 * and handbrake once a frame.
 */
#include "platform/window/SdlInputBridge.h"

#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/uidraw/AdLayout.h"
#include "platform/vehicle/Gamepad.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <optional>

namespace fl {

namespace {

// Scancodes name physical positions, so W, A, S and D stay in the same place on other keyboard
// layouts. A key with no match is left for others to handle.
std::optional<Key> gameKey(SDL_Scancode s) {
    switch (s) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
        return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Enter;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_W:
        return Key::W;
    case SDL_SCANCODE_A:
        return Key::A;
    case SDL_SCANCODE_S:
        return Key::S;
    case SDL_SCANCODE_D:
        return Key::D;
    case SDL_SCANCODE_Q:
        return Key::Q;
    case SDL_SCANCODE_E:
        return Key::E;
    case SDL_SCANCODE_R:
        return Key::R;
    case SDL_SCANCODE_F:
        return Key::F;
    case SDL_SCANCODE_C:
        return Key::C;
    case SDL_SCANCODE_H:
        return Key::H;
    case SDL_SCANCODE_P:
        return Key::P;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LeftCtrl;
    default:
        return std::nullopt;
    }
}

// SDL's range is -32768 to 32767, so a full left comes out slightly below -1; deadZone clamps it.
float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
    return static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
}

// Rescales what lies beyond the zone so that output starts at 0 instead of jumping: with zone
// 0.15, an input of 0.15 gives 0, 0.575 gives 0.5 and 1 gives 1. The sign is kept, and zone must
// be below 1.
float deadZone(float v, float zone) {
    if (std::abs(v) < zone) return 0;
    return std::clamp((v - std::copysign(zone, v)) / (1 - zone), -1.0f, 1.0f);
}

} // namespace

SdlInputBridge::SdlInputBridge(World& world) : world_(world), player_(world) {}

void SdlInputBridge::touch(PlayerEvent::Kind kind, int id, glm::vec2 at) {
    PlayerEvent e;
    e.kind = kind;
    e.id = id;
    e.at = at;
    player_.apply(e);
}

SdlInputBridge::~SdlInputBridge() {
    if (controller_) SDL_GameControllerClose(controller_);
}

// ImGui::GetIO needs a current context, so that is tested first; without one, ImGui wants nothing.
bool SdlInputBridge::imguiWantsMouse() const {
    return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
}

bool SdlInputBridge::imguiWantsKeyboard() const {
    return ImGui::GetCurrentContext() &&
           (ImGui::GetIO().WantCaptureKeyboard || ImGui::GetIO().WantTextInput);
}

// The tests run from the topmost layer down. While a full-screen advert is up it takes every
// point, even outside the card, and banners come before the game they cover.
SdlInputBridge::Press SdlInputBridge::pressAt(glm::vec2 p) {
    if (AdScreen* screen = AdLayout::screen(world_); screen && screen->fullScreenAdShowing())
        return {AdLayout::inside(AdLayout::kClose, p) ? Target::AdClose : Target::AdBody, nullptr};
    for (const AdLayout::Banner& b : AdLayout::banners(world_))
        if (AdLayout::inside(b.rect, p)) return {Target::Banner, b.view};
    if (!AdLayout::inside(AdLayout::kCard, p)) return {};
    return {Target::Game, nullptr};
}

// Finishes a press on an advert. Closing needs both the press and the release on the close
// control; a press on the body that slides onto that control does nothing. A banner is clicked
// wherever the pointer lifts. For the game there is nothing to do, as handle has already sent the
// TouchUp.
void SdlInputBridge::release(const Press& press, glm::vec2 p) {
    PlayerEvent e;
    switch (press.target) {
    case Target::AdClose:
        e.kind = PlayerEvent::Kind::AdClose;
        if (AdLayout::inside(AdLayout::kClose, p)) player_.apply(e);
        break;
    case Target::AdBody:
        e.kind = PlayerEvent::Kind::AdTap;
        if (!AdLayout::inside(AdLayout::kClose, p)) player_.apply(e);
        break;
    case Target::Banner:
        player_.tapBanner(press.banner);
        break;
    case Target::Game:
    case Target::None:
        break;
    }
}

bool SdlInputBridge::handle(const SDL_Event& e, const CanvasViewport& view) {
    using K = PlayerEvent::Kind;
    Input* in = world_.service<Input>();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            return false; // fingers come as touch events of their own
        const glm::vec2 p =
            view.toCanvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        mouseAt_ = p;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            // ImGui is asked only on the way down: a press that began in the game must still get
            // its release when the pointer ends over an ImGui window.
            if (imguiWantsMouse()) return false;
            mouse_ = pressAt(p);
            if (mouse_.target == Target::Game) touch(K::TouchDown, 0, p);
            return mouse_.target != Target::None;
        }
        // The copy keeps the target and the banner for release() while mouse_ is cleared for the
        // next press.
        const Press was = mouse_;
        mouse_ = {};
        touch(K::TouchUp, 0, p); // nothing when the game did not have it down
        release(was, p);
        return was.target != Target::None;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        mouseAt_ = view.toCanvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        // Hovering and drags that began on an advert or in the bars send no moves.
        if (mouse_.target != Target::Game) return false;
        touch(K::TouchMove, 0, mouseAt_);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false; // the mouse, already handled
        // SDL gives finger positions as fractions of the window: x 0.25 in a window 800 wide is
        // 200 before mapping to the canvas.
        const glm::vec2 p =
            view.toCanvas({e.tfinger.x * view.window.x, e.tfinger.y * view.window.y});
        auto it = fingers_.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            if (it != fingers_.end() || imguiWantsMouse()) return false;
            // Each press takes a fresh id, 1000, 1001 and so on, and returns to 1000 after 101000,
            // which keeps fingers clear of the mouse's id 0.
            Finger f{nextFinger_++, pressAt(p)};
            if (nextFinger_ > kFirstFingerId + 100000) nextFinger_ = kFirstFingerId;
            if (f.press.target == Target::None) return false;
            if (f.press.target == Target::Game) touch(K::TouchDown, f.id, p);
            fingers_.emplace(e.tfinger.fingerId, std::move(f));
            return true;
        }
        // A finger refused when it went down was never stored, so its later events are not taken
        // either.
        if (it == fingers_.end()) return false;
        if (e.type == SDL_FINGERMOTION) {
            if (it->second.press.target == Target::Game) touch(K::TouchMove, it->second.id, p);
            return true;
        }
        // Copied because erase invalidates the iterator.
        const Finger f = it->second;
        fingers_.erase(it);
        if (f.press.target == Target::Game) touch(K::TouchUp, f.id, p);
        release(f.press, p);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return key(e.key);
    case SDL_TEXTINPUT:
        if (imguiWantsKeyboard() || !in) return false;
        {
            PlayerEvent typed;
            typed.kind = K::Text;
            typed.text = e.text.text;
            player_.apply(typed);
        }
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is a device index; in the removal and button events it is an
        // instance id.
        openController(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        closeController(e.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (e.cbutton.which != controllerId_) return false;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK ||
            e.cbutton.button == SDL_CONTROLLER_BUTTON_B) {
            // A tap lifts by itself, so the button's release needs no handling and keysDown_ is
            // not involved.
            PlayerEvent back;
            back.kind = K::KeyTap;
            back.key = Key::Escape;
            player_.apply(back);
            return true;
        }
        return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && in) {
            // Nothing stays held while the window is away: the keys pressed here go up, the
            // mouse lets go outside every control, so no button clicks.
            for (int k = 0; k < kKeyCount; ++k) {
                if (!keysDown_[size_t(k)]) continue;
                PlayerEvent up;
                up.kind = K::KeyUp;
                up.key = static_cast<Key>(k);
                player_.apply(up);
            }
            // With the bits cleared, a key-up that arrives later is not sent a second time.
            keysDown_.reset();
            if (mouse_.target == Target::Game) touch(K::TouchUp, 0, {-1, -1});
            // A button-up after this finds no target, so it neither closes an advert nor clicks a
            // banner.
            mouse_ = {};
        }
        return false;
    default:
        return false;
    }
}

bool SdlInputBridge::key(const SDL_KeyboardEvent& e) {
    Input* in = world_.service<Input>();
    // Comes before the ImGui check, so the inspector can be toggled even while one of its text
    // fields has the keyboard. Repeats are skipped, or holding F1 would make it flicker.
    if (e.keysym.scancode == SDL_SCANCODE_F1) {
        if (e.type == SDL_KEYDOWN && !e.repeat) inspectorOpen_ = !inspectorOpen_;
        return true;
    }
    const std::optional<Key> k = gameKey(e.keysym.scancode);
    if (!k || !in) return false;
    PlayerEvent ev;
    ev.key = *k;
    if (e.type == SDL_KEYUP) {
        // Also when ImGui has the keyboard now: the key went down before it took it.
        if (keysDown_[size_t(*k)]) {
            ev.kind = PlayerEvent::Kind::KeyUp;
            player_.apply(ev);
            keysDown_.reset(size_t(*k));
        }
        return true;
    }
    // The first key-down has already been dealt with; auto-repeat must not press the key again.
    if (e.repeat) return true;
    if (imguiWantsKeyboard()) return false;
    ev.kind = PlayerEvent::Kind::KeyDown;
    player_.apply(ev);
    keysDown_.set(size_t(*k));
    return true;
}

void SdlInputBridge::openController(int deviceIndex) {
    // One controller at a time: another one plugged in while this is open is ignored.
    if (controller_ || !SDL_IsGameController(deviceIndex)) return;
    controller_ = SDL_GameControllerOpen(deviceIndex);
    if (!controller_) {
        Log::error(std::string("input: cannot open the game controller: ") + SDL_GetError());
        return;
    }
    // Device indexes shift as controllers come and go, while the instance id lasts as long as the
    // connection, so later events are matched by it.
    controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
    const char* name = SDL_GameControllerName(controller_);
    Log::info(std::string("input: game controller ") + (name ? name : "?") + " connected");
}

void SdlInputBridge::closeController(SDL_JoystickID id) {
    if (!controller_ || id != controllerId_) return;
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    controllerId_ = -1;
    // Sends a neutral state if the pad was in use, otherwise the last throttle or steering would
    // stay applied after unplugging.
    if (padActive_) player_.pad(Gamepad::State{});
    padActive_ = false;
    Log::info("input: game controller disconnected");
}

void SdlInputBridge::beginFrame() {
    Gamepad* pad = world_.service<Gamepad>();
    if (!controller_ || !pad) return;
    Gamepad::State s;
    s.steer = deadZone(axis(controller_, SDL_CONTROLLER_AXIS_LEFTX), kStickDeadZone);
    // The D-pad overrides the stick at full lock, and right wins if both sides read as pressed.
    if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) s.steer = -1;
    if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) s.steer = 1;
    // Triggers rest at 0 and go one way, so a smaller zone than the stick's is used.
    s.throttle = deadZone(axis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.05f);
    s.brake = deadZone(axis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.05f);
    if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_UP)) s.throttle = 1;
    if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) s.brake = 1;
    s.handbrake = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A) != 0;
    const bool active = s.steer != 0 || s.throttle != 0 || s.brake != 0 || s.handbrake;
    // An idle pad writes once (to let go) and then leaves the service to whoever else drives.
    if (active || padActive_) player_.pad(s);
    padActive_ = active;
}

} // namespace fl
