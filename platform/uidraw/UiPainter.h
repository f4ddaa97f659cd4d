#pragma once
#include "platform/uidraw/AdLayout.h"
#include "platform/uidraw/CanvasViewport.h"

#include <imgui.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class Image;
class Label;
class Slider;
class ScrollBar;
class InputField;
class Polyline;
class UiAssets;
class World;

// Draws the retained interface of a world into an ImGui draw list: every visible element in the
// order the hit testing stacks them (UiSystem::forEachVisible), so what is drawn on top is what a
// press reaches. Then the banners of the ad sandboxes and, over everything, a full-screen advert
// as a card with its close control (AdLayout has the places). Everything is clipped to the
// canvas; a sprite the atlas lacks is drawn as a magenta placeholder.
//
// Main thread, after the frame's hooks ran (step 8 or after World::frame); it reads the world
// and changes nothing.
class UiPainter {
  public:
    static constexpr ImU32 kPlaceholder = IM_COL32(255, 0, 255, 255);

    explicit UiPainter(const UiAssets& assets) : assets_(assets) {}

    void paint(World& world, ImDrawList* draw, const CanvasViewport& view);

    // Placeholders drawn by the last paint (a missing atlas or sprite).
    int placeholders() const { return placeholders_; }

  private:
    void image(const Image& e, ImDrawList* d, const CanvasViewport& v);
    void label(const Label& e, ImDrawList* d, const CanvasViewport& v);
    void slider(const Slider& e, ImDrawList* d, const CanvasViewport& v);
    void scrollBar(const ScrollBar& e, ImDrawList* d, const CanvasViewport& v);
    void inputField(const InputField& e, ImDrawList* d, const CanvasViewport& v);
    void polyline(const Polyline& e, ImDrawList* d, const CanvasViewport& v);
    void ads(World& world, ImDrawList* d, const CanvasViewport& v);
    // A sprite stretched (or nine-sliced) over the window rect a..b, turned by `turn` radians
    // (clockwise on screen) about its centre.
    void sprite(const std::string& name, ImVec2 a, ImVec2 b, ImU32 colour, float turn,
                ImDrawList* d, float scale);
    void placeholder(ImVec2 a, ImVec2 b, ImDrawList* d);
    void text(const std::string& s, glm::vec4 rect, float size, ImU32 colour, ImDrawList* d,
              const CanvasViewport& v);

    const UiAssets& assets_;
    int placeholders_ = 0;
    std::set<std::string> reported_; // sprite names already logged as missing
    std::vector<std::string_view> lines_;
    std::vector<ImVec2> lineBuffer_; // a polyline's points in window pixels
    AdLayout::Reused banners_;       // this frame's banners, in the last frame's storage
};

} // namespace fl
