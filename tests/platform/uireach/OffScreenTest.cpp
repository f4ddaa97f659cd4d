/*
 * Checks that a scripted click is refused when the button's centre lies off the canvas or outside
 * a masking viewport, and that a finger there fares no better. Each case builds a button in its
 * own world, binds it to the probe, and clicks it by the bound type and operation. The returned
 * reason is compared first, then the calls that reached the probe, then the same for a tap at the
 * button's centre.
 */
#include "tests/platform/ui/UiFixture.h"

#include <functional>

namespace fl::uitest {
namespace {

using Calls = std::vector<std::string>;

struct World1 : UiWorld {};

TEST(OffScreen, AScriptClickOnAControlAFingerCannotReachIsRefused) {
    const struct {
        const char* name;
        std::function<Button&(World1&)> make; // the button bound to UiProbe.poke
        std::string reason;                   // "" clicks
    } cases[] = {
        {"on the canvas",
         [](World1& w) -> Button& {
             return w.button("B", {100, 100, 200, 100});
         },
         ""},
        {"centre past the right edge",
         [](World1& w) -> Button& {
             // The button spans x 1850 to 2050, so 70 pixels still show, but its centre at 1950 is
             // past the canvas width of 1920. The centre decides.
             return w.button("B", {1850, 100, 200, 100});
         },
         "control B is off screen"},
        {"past the left edge",
         [](World1& w) -> Button& {
             return w.button("B", {-400, 100, 200, 100});
         },
         "control B is off screen"},
        {"below the bottom",
         [](World1& w) -> Button& {
             return w.button("B", {100, 1100, 200, 100});
         },
         "control B is off screen"},
        {"above the top",
         [](World1& w) -> Button& {
             return w.button("B", {100, -200, 200, 100});
         },
         "control B is off screen"},
        {"its group moved a page away",
         [](World1& w) -> Button& {
             SceneObject& list = w.world->createObject("List");
             // The button's own rect is on the canvas; the parent's shift puts it at x -1400 to
             // -1080.
             list.setPosition({-1600, 0, 0});
             return w.button("B", {200, 300, 320, 320}, &list);
         },
         "control B is off screen"},
        {"inside its scroll view's viewport",
         [](World1& w) -> Button& {
             auto& view = w.element<Image>("View", {0, 0, 1000, 800});
             view.masksChildren = true;
             SceneObject& content = w.world->createObject("Content", &view.object());
             return w.button("B", {700, 300, 200, 100}, &content);
         },
         ""},
        {"scrolled out of its viewport, still on the canvas",
         [](World1& w) -> Button& {
             // The centre (1200, 350) is on the canvas but beyond the viewport's right edge at
             // 1000, so only the mask can refuse it.
             auto& view = w.element<Image>("View", {0, 0, 1000, 800});
             view.masksChildren = true;
             SceneObject& content = w.world->createObject("Content", &view.object());
             return w.button("B", {1100, 300, 200, 100}, &content);
         },
         "control B is off screen"},
        {"a viewport two levels up",
         [](World1& w) -> Button& {
             // The centre's y is 900, below the viewport's 800 but above the canvas's 1080. The
             // mask sits above both Content and Page, so looking at the direct parent would not
             // find it.
             auto& view = w.element<Image>("View", {0, 0, 1000, 800});
             view.masksChildren = true;
             SceneObject& content = w.world->createObject("Content", &view.object());
             SceneObject& page = w.world->createObject("Page", &content);
             return w.button("B", {300, 850, 200, 100}, &page);
         },
         "control B is off screen"},
        {"a viewport that does not mask",
         [](World1& w) -> Button& {
             // Same layout as the scrolled-out case without masksChildren, which shows that the
             // flag refuses the click, not the parent's rect.
             auto& view = w.element<Image>("View", {0, 0, 1000, 800});
             SceneObject& content = w.world->createObject("Content", &view.object());
             return w.button("B", {1100, 300, 200, 100}, &content);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World1 w;
        Button& b = c.make(w);
        b.onClick = {bind(*w.probe, "poke")};
        EXPECT_EQ(w.ui->click("UiProbe", "poke"), c.reason);
        // A refusal is known at once from the returned text; an accepted click needs frames to
        // reach the probe.
        w.frames(2);
        EXPECT_EQ(w.probe->calls, c.reason.empty() ? Calls{"poke"} : Calls{});
        // A finger at the centre does no more than the script could.
        w.probe->calls.clear();
        w.tapAt(b.center());
        EXPECT_EQ(w.probe->calls, c.reason.empty() ? Calls{"poke"} : Calls{});
    }
}

// Beyond a viewport the element under it takes the press, as a finger would find.
TEST(OffScreen, AHitOutsideAViewportGoesToWhatIsVisibleThere) {
    World1 w;
    w.element<Image>("Backdrop", {0, 0, 1920, 1080});
    auto& view = w.element<Image>("View", {0, 0, 1000, 800});
    view.masksChildren = true;
    // The point (1150, 350) is inside this button's rect but outside its masking parent, so the
    // button must not take it.
    w.button("Inside", {1100, 300, 200, 100}, &view.object());
    EXPECT_EQ(w.hitName({1150, 350}), "Backdrop");
    EXPECT_EQ(w.hitName({500, 350}), "View");
}

} // namespace
} // namespace fl::uitest
