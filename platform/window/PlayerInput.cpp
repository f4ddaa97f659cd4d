/*
 * Carries player events into the world's input, gamepad and advert services, and tells a listener
 * about those that had an effect. The gate is apply, which runs applyToGame and passes the event
 * on only when that returns true. A whole controller state (pad) or a banner view (tapBanner) is
 * first turned into plain events that go through apply too, so the listener hears them in the same
 * form. Services are looked up afresh for each event, and one whose service is absent comes back
 * false.
 */
#include "platform/window/PlayerInput.h"

#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/uidraw/AdLayout.h"

namespace fl {

namespace {

// The `index`-th banner of the unit that is on screen, as a tap finds it.
std::shared_ptr<BannerView> shownBanner(World& world, const std::string& unit, int index) {
    auto* main = world.service<MainAdNetwork>();
    if (!main) return nullptr;
    // The count drops only for a visible banner of this unit, since && stops before index--
    // otherwise. With index 1, the first match is passed over and the second is returned.
    for (const auto& view : main->banners())
        if (view->unitId() == unit && view->visible() && index-- == 0) return view;
    return nullptr;
}

} // namespace

bool PlayerInput::apply(const PlayerEvent& e) {
    if (!applyToGame(e)) return false;
    // Told after the game has taken the event, so a listener that looks at the world sees the
    // result.
    if (listener_) listener_->heard(e);
    return true;
}

bool PlayerInput::applyToGame(const PlayerEvent& e) {
    using K = PlayerEvent::Kind;
    Input* in = world_.service<Input>();
    Gamepad* pad = world_.service<Gamepad>();
    AdScreen* screen = AdLayout::screen(world_);
    switch (e.kind) {
    case K::KeyDown:
    case K::KeyUp:
    case K::KeyTap:
        if (!in) return false;
        if (e.kind == K::KeyDown) in->pressKey(e.key);
        if (e.kind == K::KeyUp) in->releaseKey(e.key);
        if (e.kind == K::KeyTap) in->tapKey(e.key);
        return true;
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp:
        if (!in) return false;
        if (e.id == 0) { // the mouse: only a button that the game has down moves or lets go
            // Drops a press while the button is already down (true == true) and a move or release
            // while it is up (false == false).
            if ((e.kind == K::TouchDown) == in->mouseDown()) return false;
            if (e.kind == K::TouchMove)
                in->mouseMove(e.at);
            else
                in->mouseButton(e.kind == K::TouchDown, e.at);
            return true;
        }
        in->injectTouch(e.id,
                        e.kind == K::TouchDown   ? TouchPhase::Began
                        : e.kind == K::TouchMove ? TouchPhase::Moved
                                                 : TouchPhase::Ended,
                        e.at);
        return true;
    case K::Text:
        if (!in || e.text.empty()) return false;
        in->typeText(e.text);
        return true;
    case K::PadSteer:
    case K::PadThrottle:
    case K::PadBrake:
    case K::PadHandbrake: {
        if (!pad) return false;
        // Each pad event carries one axis, so the rest of the state is read back and written
        // unchanged.
        Gamepad::State s = pad->state();
        if (e.kind == K::PadSteer) s.steer = e.value;
        if (e.kind == K::PadThrottle) s.throttle = e.value;
        if (e.kind == K::PadBrake) s.brake = e.value;
        if (e.kind == K::PadHandbrake) s.handbrake = e.value != 0;
        pad->setState(s);
        return true;
    }
    case K::AppPause:
    case K::AppResume:
        world_.dispatchAppPause(e.kind == K::AppPause);
        return true;
    case K::WindowSize:
        // The game lays out on its canvas whatever the window's size: a size is kept in a
        // recording for whoever reads it, and changes nothing here.
        return e.width > 0 && e.height > 0;
    case K::AdClose:
        return screen && screen->closeShownAd();
    case K::AdTap:
        // Checked first because the click itself gives no result to return here.
        if (!screen || !screen->fullScreenAdShowing()) return false;
        screen->clickShownAd();
        return true;
    case K::BannerTap:
        if (auto view = shownBanner(world_, e.text, e.id)) {
            view->click();
            return true;
        }
        return false;
    }
    return false;
}

void PlayerInput::pad(const Gamepad::State& s) {
    const Gamepad* pad = world_.service<Gamepad>();
    if (!pad) return;
    using K = PlayerEvent::Kind;
    // A snapshot from before the events below, each of which writes to the service.
    const Gamepad::State now = pad->state();
    auto axis = [&](K kind, float from, float to) {
        // An exact compare: a stick held still yields no events.
        if (from == to) return;
        PlayerEvent e;
        e.kind = kind;
        e.value = to;
        apply(e);
    };
    axis(K::PadSteer, now.steer, s.steer);
    axis(K::PadThrottle, now.throttle, s.throttle);
    axis(K::PadBrake, now.brake, s.brake);
    axis(K::PadHandbrake, now.handbrake ? 1.0f : 0.0f, s.handbrake ? 1.0f : 0.0f);
}

bool PlayerInput::tapBanner(const std::shared_ptr<BannerView>& view) {
    auto* main = world_.service<MainAdNetwork>();
    if (!view || !view->visible() || !main) return false;
    PlayerEvent e;
    e.kind = PlayerEvent::Kind::BannerTap;
    e.text = view->unitId();
    // Names the view by unit and place, which shownBanner can find again: with two visible banners
    // of the unit before it, id ends at 2. A view that has left the list sends nothing.
    for (const auto& v : main->banners()) {
        if (v == view) return apply(e);
        if (v->unitId() == e.text && v->visible()) ++e.id;
    }
    return false;
}

} // namespace fl
