// SDL events into the game's input: the mouse as one finger, fingers, keys, text, the game
// controller, the adverts over the game, and what belongs to ImGui.
#include "platform/window/SdlInputBridge.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/uidraw/AdLayout.h"
#include "platform/vehicle/Gamepad.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleTypes.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/platform/uidraw/HeadlessImGui.h"

#include <cstring>
#include <utility>
#include <vector>

namespace fl::uitest {
namespace {

SDL_Event mouseButton(bool down, glm::vec2 p, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = static_cast<Sint32>(std::lround(p.x));
    e.button.y = static_cast<Sint32>(std::lround(p.y));
    return e;
}
SDL_Event mouseMotion(glm::vec2 p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(std::lround(p.x));
    e.motion.y = static_cast<Sint32>(std::lround(p.y));
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, glm::vec2 normalised, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = normalised.x;
    e.tfinger.y = normalised.y;
    return e;
}
SDL_Event keyEvent(bool down, SDL_Scancode s, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = s;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

class Bridge : public UiFixture {
  protected:
    Bridge() : bridge(*world) {
        world->provide<Gamepad>(&pad);
        view = CanvasViewport::fit(1280, 720);
    }
    // A canvas point in window points, as SDL reports it.
    glm::vec2 at(glm::vec2 canvas) const { return view.toWindow(canvas); }
    bool send(const SDL_Event& e) { return bridge.handle(e, view); }
    void click(glm::vec2 canvas) {
        send(mouseButton(true, at(canvas)));
        frames(1);
        send(mouseButton(false, at(canvas)));
        frames(1);
    }

    Gamepad pad;
    SdlInputBridge bridge;
    CanvasViewport view;
};

TEST_F(Bridge, AMouseClickPressesTheButtonUnderItInAnyWindow) {
    Button& b = button("Play", {800, 800, 320, 120});
    b.onClick.push_back(bind(*probe, "poke"));
    struct Case {
        float w, h;
    } windows[] = {{1280, 720}, {1000, 1000}, {2560, 1080}, {1920, 1080}};
    size_t clicks = 0;
    for (const Case& c : windows) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        view = CanvasViewport::fit(c.w, c.h);
        click(b.center());
        EXPECT_EQ(probe->calls.size(), ++clicks);
        // The mouse is touch 0 of the game, at the canvas point under it.
        send(mouseButton(true, at(b.center())));
        frames(1);
        ASSERT_EQ(input->touchCount(), 1);
        EXPECT_EQ(input->touch(0).id, 0);
        EXPECT_NEAR(input->touch(0).position.x, b.center().x, 1.5);
        EXPECT_TRUE(b.pressed());
        // Dragged off before letting go: no click, as with a finger.
        send(mouseMotion(at({100, 100})));
        send(mouseButton(false, at({100, 100})));
        frames(2);
        EXPECT_EQ(probe->calls.size(), clicks);
        EXPECT_FALSE(b.pressed());
    }
}

TEST_F(Bridge, PressesInTheBarsAndSynthesisedEventsAreNotTheGames) {
    view = CanvasViewport::fit(1000, 1000);       // bars above and below
    Button& b = button("Top", {0, 0, 1920, 200}); // along the canvas's top edge
    b.onClick.push_back(bind(*probe, "poke"));
    const glm::vec2 inBar{500, 100};
    ASSERT_FALSE(view.onCanvas(inBar));
    EXPECT_FALSE(send(mouseButton(true, inBar)));
    send(mouseButton(false, inBar));
    frames(2);
    EXPECT_TRUE(probe->calls.empty());
    // SDL's mouse events made from fingers, and its fingers made from the mouse, are doubles.
    EXPECT_FALSE(send(mouseButton(true, at(b.center()), SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(send(finger(SDL_FINGERDOWN, 1, {0.5f, 0.3f}, SDL_MOUSE_TOUCHID)));
    frames(1);
    EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(Bridge, FingersAreTouchesOfTheirOwnBesideTheMouse) {
    Button& accelerate = button("Accelerate", {1700, 760, 180, 260});
    Button& brake = button("Brake", {1480, 860, 180, 160});
    auto normalised = [&](glm::vec2 canvas) { return at(canvas) / view.window; };
    send(finger(SDL_FINGERDOWN, 7, normalised(accelerate.center())));
    send(mouseButton(true, at(brake.center())));
    frames(1);
    EXPECT_TRUE(accelerate.pressed());
    EXPECT_TRUE(brake.pressed());
    ASSERT_EQ(input->touchCount(), 2);
    EXPECT_GE(input->touch(0).id + input->touch(1).id, SdlInputBridge::kFirstFingerId);
    send(finger(SDL_FINGERUP, 7, normalised(accelerate.center())));
    frames(1);
    EXPECT_FALSE(accelerate.pressed());
    EXPECT_TRUE(brake.pressed());
    // A finger up or move the bridge never saw go down is ignored.
    EXPECT_FALSE(send(finger(SDL_FINGERUP, 99, {0.5f, 0.5f})));
}

TEST_F(Bridge, KeysDriveTheGameAndF1IsTheInspectors) {
    struct Case {
        SDL_Scancode sdl;
        Key key;
    } keys[] = {{SDL_SCANCODE_UP, Key::Up},         {SDL_SCANCODE_W, Key::W},
                {SDL_SCANCODE_DOWN, Key::Down},     {SDL_SCANCODE_S, Key::S},
                {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_A, Key::A},
                {SDL_SCANCODE_RIGHT, Key::Right},   {SDL_SCANCODE_D, Key::D},
                {SDL_SCANCODE_SPACE, Key::Space},   {SDL_SCANCODE_ESCAPE, Key::Escape},
                {SDL_SCANCODE_AC_BACK, Key::Escape}};
    for (const Case& c : keys) {
        SCOPED_TRACE(keyName(c.key));
        EXPECT_TRUE(send(keyEvent(true, c.sdl)));
        frames(1);
        EXPECT_TRUE(input->keyDown(c.key));
        EXPECT_TRUE(input->keyHeld(c.key));
        send(keyEvent(true, c.sdl, true)); // auto-repeat: no second press
        frames(1);
        EXPECT_FALSE(input->keyDown(c.key));
        EXPECT_TRUE(input->keyHeld(c.key));
        send(keyEvent(false, c.sdl));
        frames(1);
        EXPECT_FALSE(input->keyHeld(c.key));
    }
    EXPECT_FALSE(bridge.inspectorOpen());
    EXPECT_TRUE(send(keyEvent(true, SDL_SCANCODE_F1)));
    send(keyEvent(false, SDL_SCANCODE_F1));
    frames(1);
    EXPECT_TRUE(bridge.inspectorOpen());
    EXPECT_FALSE(input->anyKeyDown());
    send(keyEvent(true, SDL_SCANCODE_F1));
    EXPECT_FALSE(bridge.inspectorOpen());
    // Keys the game has no use for are someone else's.
    EXPECT_FALSE(send(keyEvent(true, SDL_SCANCODE_F11)));
}

TEST_F(Bridge, TypedTextReachesTheFocusedInputField) {
    InputField& f = element<InputField>("Name", {560, 280, 800, 100});
    f.characterLimit = 5;
    f.onEndEdit.push_back(bind(*probe, "text"));
    click(f.center());
    ASSERT_TRUE(f.focused());
    send(textEvent("Ab"));
    send(textEvent("cdéf"));
    frames(1);
    EXPECT_EQ(f.text, "Abcdé"); // five characters, the last of two bytes
    send(keyEvent(true, SDL_SCANCODE_BACKSPACE));
    frames(1);
    EXPECT_EQ(f.text, "Abcd");
    send(keyEvent(false, SDL_SCANCODE_BACKSPACE));
    send(keyEvent(true, SDL_SCANCODE_RETURN));
    frames(1);
    EXPECT_FALSE(f.focused());
    EXPECT_EQ(probe->texts, std::vector<std::string>{"Abcd"});
}

TEST_F(Bridge, TheOnScreenSteeringWheelTurnsWithTheMouse) {
    registerVehicleTypes();
    Image& picture = element<Image>("Steering Wheel", {80, 620, 400, 400});
    picture.sprite = "steering_wheel";
    SteeringWheel& wheel = picture.object().add<SteeringWheel>();
    frames(1);
    const glm::vec2 c = picture.center();
    send(mouseButton(true, at(c)));
    frames(1);
    send(mouseMotion(at(c + glm::vec2(wheel.dragRange / 2, 0))));
    frames(1);
    EXPECT_TRUE(wheel.held());
    EXPECT_NEAR(wheel.value(), 0.5f, 0.02f);
    send(mouseMotion(at(c - glm::vec2(wheel.dragRange * 2, 0))));
    frames(1);
    EXPECT_FLOAT_EQ(wheel.value(), -1);
    send(mouseButton(false, at(c)));
    frames(60);
    EXPECT_FALSE(wheel.held());
    EXPECT_FLOAT_EQ(wheel.value(), 0);
}

class AdBridge : public Bridge {
  protected:
    AdBridge() {
        second = &world->add(std::make_unique<SecondAdNetwork>(screen, AdNetworkConfig(), 1));
    }
    std::shared_ptr<AdScreen> screen = std::make_shared<AdScreen>();
    SecondAdNetwork* second = nullptr;
};

TEST_F(AdBridge, TheAdvertsCloseControlClosesItAndTheGameUnderItGetsNothing) {
    input->holdWhile([this] { return screen->fullScreenAdShowing(); }); // as the game does
    Button& under = button("Under", AdLayout::kClose); // a game button right under the close
    under.onClick.push_back(bind(*probe, "poke"));
    int closes = 0, taps = 0;
    std::optional<uint64_t> token;
    token = screen->present({"second", "interstitial", ""}, {[&] {
                                                                 ++closes;
                                                                 screen->dismiss(*token);
                                                             },
                                                             [&] { ++taps; }});
    ASSERT_TRUE(token);
    const glm::vec2 close{AdLayout::kClose.x + AdLayout::kClose.z / 2,
                          AdLayout::kClose.y + AdLayout::kClose.w / 2};
    click({960, 540}); // the advert's body: a tap on the advert
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(closes, 0);
    // Pressed on the close control and let go elsewhere: nothing.
    send(mouseButton(true, at(close)));
    send(mouseButton(false, at({960, 540})));
    EXPECT_EQ(closes, 0);
    click(close);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(screen->fullScreenAdShowing());
    frames(3);
    EXPECT_TRUE(probe->calls.empty()); // the button under it never saw a press
    click(close);                      // with the advert gone, the same place is the game's
    EXPECT_EQ(probe->calls.size(), 1u);
}

TEST_F(AdBridge, ATapOnABannerDoesNotReachTheGameUnderIt) {
    second->init("key");
    second->advanceTo(10);
    second->loadBanner(SecondBannerSize::Banner, SecondBannerPosition::Bottom);
    second->advanceTo(20);
    const auto banners = AdLayout::banners(*world);
    ASSERT_EQ(banners.size(), 1u);
    const glm::vec4 r = banners[0].rect;
    Button& under = button("Under", r);
    under.onClick.push_back(bind(*probe, "poke"));
    click({r.x + r.z / 2, r.y + r.w / 2});
    EXPECT_TRUE(probe->calls.empty());
    second->destroyBanner();
    click({r.x + r.z / 2, r.y + r.w / 2});
    EXPECT_EQ(probe->calls.size(), 1u);
}

// The whole tap, press to release, belongs to what it went down on: an advert's close control,
// the advert's body or a banner. The game's button right under it never hears of it, with the
// mouse or a finger, released where it went down or over the button, and also when the
// advert is taken down (a frame later, as the networks do) between the press and the release.
TEST_F(AdBridge, ATapThatStartsOnAnAdvertIsTheAdvertsFromPressToRelease) {
    enum class On { Close, Body, Banner, Button };
    enum class Gone { No, BeforeRelease };
    struct Case {
        const char* name;
        bool finger;
        On down, up;
        Gone gone;
        int closes, taps;
    };
    const Case cases[] = {
        {"mouse: the close control", false, On::Close, On::Close, Gone::No, 1, 0},
        {"finger: the close control", true, On::Close, On::Close, Gone::No, 1, 0},
        {"mouse: the close, let go on the body", false, On::Close, On::Body, Gone::No, 0, 0},
        {"finger: the body, let go on the close", true, On::Body, On::Close, Gone::No, 0, 0},
        {"mouse: the body", false, On::Body, On::Body, Gone::No, 0, 1},
        {"finger: the body", true, On::Body, On::Body, Gone::No, 0, 1},
        {"mouse: the close, the advert gone before the release", false, On::Close, On::Close,
         Gone::BeforeRelease, 0, 0},
        {"finger: the close, the advert gone before the release", true, On::Close, On::Close,
         Gone::BeforeRelease, 0, 0},
        {"mouse: a banner", false, On::Banner, On::Banner, Gone::No, 0, 0},
        {"finger: a banner, let go on the button", true, On::Banner, On::Button, Gone::No, 0, 0},
    };
    input->holdWhile([this] { return screen->fullScreenAdShowing(); }); // as the game does
    world->holdWhile([this] { return screen->fullScreenAdShowing(); });
    second->init("key");
    second->advanceTo(10);
    second->loadBanner(SecondBannerSize::Banner, SecondBannerPosition::Bottom);
    second->advanceTo(20);
    ASSERT_EQ(AdLayout::banners(*world).size(), 1u);
    const glm::vec4 banner = AdLayout::banners(*world)[0].rect;
    auto centre = [](glm::vec4 r) { return glm::vec2(r.x + r.z / 2, r.y + r.w / 2); };
    const glm::vec2 close = centre(AdLayout::kClose), body{960, 540};
    // One game button under the close control, one under the banner.
    Button& underClose = button("Under Close", AdLayout::kClose);
    underClose.onClick.push_back(bind(*probe, "hit", 1));
    Button& underBanner = button("Under Banner", banner);
    underBanner.onClick.push_back(bind(*probe, "hit", 2));
    auto normalised = [&](glm::vec2 canvas) { return at(canvas) / view.window; };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->calls.clear();
        int closes = 0, taps = 0;
        std::optional<uint64_t> token;
        bool closing = false;
        const bool fullScreen = c.down != On::Banner;
        if (fullScreen) {
            token = screen->present({"second", "interstitial", ""},
                                    {[&] { ++closes, closing = true; }, [&] { ++taps; }});
            ASSERT_TRUE(token);
        }
        auto point = [&](On on) {
            switch (on) {
            case On::Close:
                return close;
            case On::Body:
                return body;
            case On::Banner:
                return centre(banner);
            case On::Button:
                return underBanner.center();
            }
            return body;
        };
        auto press = [&](bool down, glm::vec2 p) {
            if (c.finger)
                send(finger(down ? SDL_FINGERDOWN : SDL_FINGERUP, 3, normalised(p)));
            else
                send(mouseButton(down, at(p)));
        };
        press(true, point(c.down));
        frames(2);
        if (c.gone == Gone::BeforeRelease) {
            screen->dismiss(*token); // it timed out under the finger
            frames(2);
        }
        press(false, point(c.up));
        frames(1);
        // The network takes its advert down at its next update, not at the tap.
        if (closing) screen->dismiss(*token);
        if (fullScreen && !closing && c.gone == Gone::No) screen->dismiss(*token);
        frames(3);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(taps, c.taps);
        EXPECT_TRUE(probe->calls.empty()) << "the game's button heard " << probe->calls.front();
        EXPECT_FALSE(screen->fullScreenAdShowing());
    }
    // With no advert in the way, the same place is the game's.
    click(close);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"hit 1"});
}

TEST_F(Bridge, AMouseOverAnImGuiWindowIsImGuis) {
    HeadlessImGui imgui;
    auto window = [] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({400, 400});
        ImGui::Begin("Inspector");
        ImGui::End();
    };
    imgui.frame(window);
    ImGui::GetIO().MousePos = {100, 100};
    imgui.frame(window);
    ASSERT_TRUE(ImGui::GetIO().WantCaptureMouse);
    Button& b = button("Covered", {0, 0, 800, 800});
    b.onClick.push_back(bind(*probe, "poke"));
    EXPECT_FALSE(send(mouseButton(true, {100, 100})));
    send(mouseButton(false, {100, 100}));
    frames(2);
    EXPECT_TRUE(probe->calls.empty());
}

// What a recording hears: each thing that reached the game, once, in order; nothing for what
// the game never got (a release with nothing pressed, a key that went down before, a repeat).
class Heard : public PlayerInput::Listener {
  public:
    void heard(const PlayerEvent& e) override {
        using K = PlayerEvent::Kind;
        static const char* names[] = {
            "key down",   "key up",    "key tap",      "touch down", "touch move",    "touch up",
            "text",       "pad steer", "pad throttle", "pad brake",  "pad handbrake", "app pause",
            "app resume", "window",    "ad close",     "ad tap",     "ad banner"};
        std::string line = names[static_cast<int>(e.kind)];
        if (e.kind == K::KeyDown || e.kind == K::KeyUp || e.kind == K::KeyTap)
            line += " " + std::string(keyName(e.key));
        if (e.kind == K::TouchDown || e.kind == K::TouchMove || e.kind == K::TouchUp)
            line += " " + std::to_string(e.id);
        if (e.kind == K::Text) line += " " + e.text;
        if (e.kind >= K::PadSteer && e.kind <= K::PadHandbrake)
            line += " " + std::to_string(static_cast<int>(std::lround(e.value * 10)));
        lines.push_back(line);
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

TEST_F(AdBridge, EverythingThatReachesTheGameIsHeardOnceAndNothingElse) {
    Heard heard;
    bridge.player().setListener(&heard);
    using V = std::vector<std::string>;
    const glm::vec2 game{960, 540};
    send(mouseButton(false, at(game))); // let go with nothing pressed
    send(mouseMotion(at(game)));        // a hover
    EXPECT_EQ(heard.take(), V{});
    send(mouseButton(true, at(game)));
    send(mouseMotion(at(game + glm::vec2(30, 0))));
    send(mouseButton(false, at(game + glm::vec2(30, 0))));
    EXPECT_EQ(heard.take(), (V{"touch down 0", "touch move 0", "touch up 0"}));
    frames(2);

    send(keyEvent(true, SDL_SCANCODE_UP));
    send(keyEvent(true, SDL_SCANCODE_UP, true)); // auto-repeat
    send(keyEvent(false, SDL_SCANCODE_UP));
    send(keyEvent(false, SDL_SCANCODE_LEFT)); // went down before the window had the keyboard
    send(textEvent("é"));
    EXPECT_EQ(heard.take(), (V{"key down up", "key up up", "text é"}));

    // Away from the window with two keys down: those two go up, no other.
    send(keyEvent(true, SDL_SCANCODE_SPACE));
    send(keyEvent(true, SDL_SCANCODE_D));
    SDL_Event away{};
    away.type = SDL_WINDOWEVENT;
    away.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(away);
    EXPECT_EQ(heard.take(), (V{"key down space", "key down d", "key up space", "key up d"}));
    frames(2);

    // The advert: a tap on its body, its close; the close again with none up is nothing.
    std::optional<uint64_t> token;
    token =
        screen->present({"second", "interstitial", ""}, {[&] { screen->dismiss(*token); }, [] {}});
    ASSERT_TRUE(token);
    const glm::vec2 close{AdLayout::kClose.x + 10, AdLayout::kClose.y + 10};
    click(game);
    click(close);
    EXPECT_EQ(heard.take(), (V{"ad tap", "ad close"}));
    PlayerEvent again;
    again.kind = PlayerEvent::Kind::AdClose;
    EXPECT_FALSE(bridge.player().apply(again));
    EXPECT_EQ(heard.take(), V{});

    // The controller: what changed, axis by axis; the same state again is nothing.
    bridge.player().pad({0.5f, 1, 0, true});
    bridge.player().pad({0.5f, 1, 0, true});
    bridge.player().pad({});
    EXPECT_EQ(heard.take(), (V{"pad steer 5", "pad throttle 10", "pad handbrake 10", "pad steer 0",
                               "pad throttle 0", "pad handbrake 0"}));
    EXPECT_FLOAT_EQ(pad.state().steer, 0);
}

TEST_F(Bridge, AGameControllerFeedsTheGamepadAndLeavesItAloneWhenIdle) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device));
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr);
    auto setAxis = [&](SDL_GameControllerAxis a, Sint16 v) {
        SDL_JoystickSetVirtualAxis(stick, a, v);
        SDL_GameControllerUpdate();
    };
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768); // triggers at rest
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = device;
    EXPECT_TRUE(send(added));

    // Idle: whatever else drives (the autopilot) keeps the pad.
    pad.setState({0.3f, 0.7f, 0, false});
    bridge.beginFrame();
    EXPECT_FLOAT_EQ(pad.state().steer, 0.3f);
    // Stick and trigger moved: the pad reads them; a nudge inside the dead zone is nothing.
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    bridge.beginFrame();
    EXPECT_NEAR(pad.state().steer, 1, 0.01);
    EXPECT_NEAR(pad.state().throttle, 1, 0.01);
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
    bridge.beginFrame();
    EXPECT_FLOAT_EQ(pad.state().steer, 0);
    // Let go: released once, then left alone again.
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    bridge.beginFrame();
    EXPECT_FLOAT_EQ(pad.state().throttle, 0);
    pad.setState({-0.5f, 0, 0, false});
    bridge.beginFrame();
    EXPECT_FLOAT_EQ(pad.state().steer, -0.5f);

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = SDL_JoystickInstanceID(stick);
    send(removed);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
} // namespace fl::uitest
