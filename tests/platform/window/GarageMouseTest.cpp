// A mouse click through the SDL input bridge in the real garage does what a play script's click
// does: the same save data afterwards, and the same refusal for a control the player cannot reach.
#include "platform/adnetworks/AdScreen.h"
#include "platform/ui/Button.h"
#include "platform/uidraw/AdLayout.h"
#include "platform/uidraw/CanvasViewport.h"
#include "platform/window/SdlInputBridge.h"
#include "tests/game/screens/MenuGame.h"

namespace fl::test {
namespace {

class GarageMouse : public MenuGame {
  protected:
    // The button a player would press for cls.op: visible and the one a press at its centre
    // reaches. nullptr when there is none.
    Button* reachable(const std::string& cls, const std::string& op) {
        for (Button* b : world().findComponents<Button>())
            if (bound(*b, cls, op)) {
                UiElement* hit = world().get<UiSystem>().hitTest(b->center());
                if (hit && UiSystem::controlFor(*hit) == b) return b;
            }
        return nullptr;
    }
    // Any button bound to cls.op, shown or not.
    Button* any(const std::string& cls, const std::string& op) {
        for (Button* b : world().findComponents<Button>(true))
            if (bound(*b, cls, op)) return b;
        return nullptr;
    }
    static bool bound(const Button& b, const std::string& cls, const std::string& op) {
        for (const Binding& binding : b.onClick)
            if (binding.op == op && binding.target.alive() && binding.target->className() == cls)
                return true;
        return false;
    }
    // Mouse down and up at the canvas point, one frame each, as SDL would deliver them.
    void mouseClick(SdlInputBridge& bridge, const CanvasViewport& view, glm::vec2 canvasPoint) {
        const glm::vec2 p = view.toWindow(canvasPoint);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(std::lround(p.x));
        e.button.y = static_cast<Sint32>(std::lround(p.y));
        bridge.handle(e, view);
        game->frame(kDt);
        e.type = SDL_MOUSEBUTTONUP;
        bridge.handle(e, view);
        game->frame(kDt);
    }
    // Vehicle `shown` on show: 1, the second, is locked in a fresh store.
    void openGarage(const std::string& data, int shown = 1) {
        dataName = data;
        start("Vehicle Selection", [shown](PrefStore& p) {
            p.setInt("activecheck", shown);
            p.setInt("TotalEarning", 5000);
        });
    }
};

TEST_F(GarageMouse, BuyingByMouseLeavesTheSaveDataAPlayScriptClickLeaves) {
    const char* steps[] = {"WatchAdDialogue", "Buy_Player"};

    openGarage("script");
    for (const char* op : steps) ASSERT_EQ(click("RobotSelection", op), "") << op;
    run(1);
    const std::string byScript = prefs().toJson();
    EXPECT_EQ(prefs().getInt("Vehicle2"), 1);
    EXPECT_EQ(prefs().getInt("TotalEarning"), 5000 - 2000);
    game.reset();

    openGarage("mouse");
    SdlInputBridge bridge(world());
    const CanvasViewport view = CanvasViewport::fit(1366, 900); // letterboxed
    for (const char* op : steps) {
        Button* b = reachable("RobotSelection", op);
        ASSERT_NE(b, nullptr) << op;
        mouseClick(bridge, view, b->center());
    }
    run(1);
    EXPECT_EQ(prefs().toJson(), byScript);
    EXPECT_FALSE(errorLogged()) << firstError();
}

TEST_F(GarageMouse, WhereAScriptClickIsRefusedTheMouseDoesNothingEither) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> before; // clicks that set the scene
        const char* cls;
        const char* op;
        const char* refusal;
    } cases[] = {
        {"covered by the unlock dialog",
         {{"RobotSelection", "WatchAdDialogue"}},
         "RobotSelection",
         "WatchAdDialogue",
         "covered"},
        {"not interactable until a name is typed",
         {{"PanelSwitch", "Show"}},
         "loginScript",
         "storeName",
         "not interactable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openGarage(std::string("mouse-") + c.op);
        for (auto [cls, op] : c.before) ASSERT_EQ(click(cls, op), "") << op;
        Button* target = any(c.cls, c.op);
        ASSERT_NE(target, nullptr);
        EXPECT_NE(click(c.cls, c.op).find(c.refusal), std::string::npos);
        run(0.5);
        const std::string before = prefs().toJson();
        SdlInputBridge bridge(world());
        mouseClick(bridge, CanvasViewport::fit(1280, 720), target->center());
        run(0.5);
        EXPECT_EQ(prefs().toJson(), before);
        EXPECT_EQ(prefs().getInt("Vehicle2"), 0);
        game.reset();
    }
}

TEST_F(GarageMouse, ClickingTheAdvertsCloseControlIsTheScriptsCloseAd) {
    // Play asks for an interstitial; it is still up when the level selection arrives.
    auto playUntilAdvert = [&](const std::string& data) -> AdScreen* {
        openGarage(data, 0);
        run(3); // the adverts load meanwhile
        EXPECT_EQ(click("RobotSelection", "Play"), "");
        AdScreen* screen = AdLayout::screen(world());
        for (int i = 0; i < 600 && screen && !screen->fullScreenAdShowing(); ++i) game->frame(kDt);
        return screen && screen->fullScreenAdShowing() ? screen : nullptr;
    };
    AdScreen* screen = playUntilAdvert("close-ad");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->closeShownAd()); // the play-script action
    run(3);
    EXPECT_FALSE(screen->fullScreenAdShowing());
    const std::string byScript = prefs().toJson();
    const std::string sceneByScript = sceneName();
    game.reset();

    screen = playUntilAdvert("mouse");
    ASSERT_NE(screen, nullptr);
    SdlInputBridge bridge(world());
    const glm::vec4 x = AdLayout::kClose;
    mouseClick(bridge, CanvasViewport::fit(1280, 720), {x.x + x.z / 2, x.y + x.w / 2});
    run(3 - 2 * kDt);
    EXPECT_FALSE(screen->fullScreenAdShowing());
    EXPECT_EQ(prefs().toJson(), byScript);
    EXPECT_EQ(sceneName(), sceneByScript);
}

} // namespace
} // namespace fl::test
