/*
 * Checks which UI element takes a point on the canvas, which button then gets the press, and in
 * what order elements are visited. Each table case starts from a new Screen, lets its setup add or
 * change elements, then compares the name of the element hit with the expected one. Among the
 * elements under the point that are active, enabled and blocking, the one drawn last wins, so the
 * cases vary order, visibility and blocking one at a time.
 */
#include "UiFixture.h"

#include <functional>

namespace fl::uitest {
namespace {

// A screen: a full-screen background, a Play button with a caption (a label that lets presses
// through) and an icon over it.
class Screen : public UiWorld {
  public:
    // Back is made first so that the rest is drawn over it. The caption and icon are children of
    // Play, yet their rects read as canvas coordinates because no object has been moved.
    Screen() {
        element<Image>("Back", {0, 0, 1920, 1080});
        play = &button("Play", {100, 100, 200, 100});
        element<Label>("PlayCaption", {100, 100, 200, 100}, &play->object());
        element<Image>("PlayIcon", {120, 120, 40, 40}, &play->object());
    }
    Button* play = nullptr;
};

struct HitCase {
    const char* name;
    std::function<void(Screen&, World&)> setup;
    glm::vec2 point;
    const char* expected; // "" for nothing
};

TEST(HitTest, TheTopmostVisibleBlockingElementTakesThePoint) {
    using W = World;
    const std::vector<HitCase> cases = {
        {"background alone", [](Screen&, W&) {}, {1000, 500}, "Back"},
        {"a button over the background", [](Screen&, W&) {}, {250, 180}, "Play"},
        {"a child over its parent", [](Screen&, W&) {}, {130, 130}, "PlayIcon"},
        {"outside everything", [](Screen&, W&) {}, {-5, 2000}, ""},
        {"the right and bottom edges are outside", [](Screen&, W&) {}, {300, 150}, "Back"},
        {"an open overlay covers the button",
         [](Screen& t, W&) {
             t.element<Image>("Overlay", {0, 0, 960, 1080});
         },
         {250, 180},
         "Overlay"},
        {"an inactive overlay does not",
         [](Screen& t, W&) {
             t.element<Image>("Overlay", {0, 0, 960, 1080}).object().setActive(false);
         },
         {250, 180},
         "Play"},
        {"nor one under an inactive parent",
         [](Screen& t, W& w) {
             // Only the parent is switched off; the overlay's own flag is left alone, so its
             // hiding has to come from above.
             SceneObject& menu = w.createObject("Menu");
             t.element<Image>("Overlay", {0, 0, 960, 1080}, &menu);
             menu.setActive(false);
         },
         {250, 180},
         "Play"},
        {"nor a disabled one",
         [](Screen& t, W&) {
             t.element<Image>("Overlay", {0, 0, 960, 1080}).enabled = false;
         },
         {250, 180},
         "Play"},
        {"nor one that lets presses through",
         [](Screen& t, W&) {
             t.element<Image>("Overlay", {0, 0, 960, 1080}).blocksInput = false;
         },
         {250, 180},
         "Play"},
        {"nor a template",
         [](Screen&, W& w) {
             w.createTemplate("Prefab").add<Image>().rect = {0, 0, 1920, 1080};
         },
         {250, 180},
         "Play"},
        {"drawing order is depth-first, not creation order",
         [](Screen& t, W&) {
             // Both new images share Play's rect, so order alone decides: Back, Play, PlayCaption,
             // PlayIcon, Badge, LaterRoot.
             t.element<Image>("LaterRoot", {100, 100, 200, 100});
             // made after LaterRoot, but drawn before it: it belongs to the earlier Play
             t.element<Image>("Badge", {100, 100, 200, 100}, &t.play->object());
         },
         {250, 180},
         "LaterRoot"},
        {"a later sibling over an earlier one",
         [](Screen& t, W& w) {
             SceneObject& g = w.createObject("Group");
             t.element<Image>("First", {500, 500, 100, 100}, &g);
             t.element<Image>("Second", {550, 550, 100, 100}, &g);
         },
         {575, 575},
         "Second"},
        {"moving a parent moves its children",
         [](Screen& t, W& w) {
             SceneObject& g = w.createObject("Scroll");
             t.element<Image>("Item", {0, 600, 100, 100}, &g);
             g.setPosition({1600, 0, 0});
         },
         {1650, 650},
         "Item"},
        {"and what moved away is not there any more",
         [](Screen& t, W& w) {
             // The point lies in the rect as first given, x 0 to 100, but the item now covers 1600
             // to 1700.
             SceneObject& g = w.createObject("Scroll");
             t.element<Image>("Item", {0, 600, 100, 100}, &g);
             g.setPosition({1600, 0, 0});
         },
         {50, 650},
         "Back"},
        {"scale grows the rect about its centre",
         [](Screen& t, W&) {
             // The centre is (1050, 550), so doubling covers 950 to 1150 by 450 to 650 and takes
             // in (960, 460). Growth from the corner would start at x 1000 and miss it.
             t.element<Image>("Big", {1000, 500, 100, 100}).object().setLocalScale({2, 2, 1});
         },
         {960, 460},
         "Big"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case keeps one case's overlay from covering the next case's
        // button.
        Screen fresh;
        c.setup(fresh, *fresh.world);
        EXPECT_EQ(fresh.hitName(c.point), c.expected);
    }
}

// hitTest can return null, but these three points all lie on Back at least, so the results can be
// dereferenced. The icon has no button of its own; its press goes to the one on its parent.
TEST(HitTest, PressesGoToTheButtonOfTheElementHit) {
    Screen s;
    UiSystem* ui = s.ui;
    Button* play = s.play;
    EXPECT_EQ(UiSystem::controlFor(*ui->hitTest({130, 130})), play);     // its icon
    EXPECT_EQ(UiSystem::controlFor(*ui->hitTest({250, 180})), play);     // itself
    EXPECT_EQ(UiSystem::controlFor(*ui->hitTest({1000, 500})), nullptr); // the background
}

TEST(HitTest, VisitsElementsInDrawingOrder) {
    Screen s;
    UiSystem* ui = s.ui;
    std::vector<std::string> order;
    // The caption is visited although presses pass through it, so this walk is not limited to
    // blocking elements.
    ui->forEachVisible([&](UiElement& e) { order.push_back(e.object().name()); });
    // The Play object has two elements: the button and its picture.
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "Play", "Play", "PlayCaption", "PlayIcon"}));
}

} // namespace
} // namespace fl::uitest
