#pragma once
#include "platform/uidraw/CanvasViewport.h"
#include "platform/uidraw/UiAssets.h"
#include "platform/uidraw/UiPainter.h"

#include <filesystem>
#include <functional>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>
#include <imgui.h>

namespace fl::uitest {

// ImGui without a window or GL: a context with a display size and the built font atlas, frames
// started and rendered by hand, and the draw data read back.
class HeadlessImGui {
  public:
    explicit HeadlessImGui(
        const std::filesystem::path& sprites = std::filesystem::path(FL_TEST_ASSETS) / "sprites",
        const std::filesystem::path& font = UiAssets::kDefaultFont) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DeltaTime = 1.0f / 60;
        setDisplay(1280, 720);
        assets.load(*io.Fonts, sprites, font);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    }
    ~HeadlessImGui() { ImGui::DestroyContext(context_); }
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    void setDisplay(float w, float h) {
        ImGui::GetIO().DisplaySize = ImVec2(w, h);
        view = CanvasViewport::fit(w, h);
    }
    // One ImGui frame around `body`; the draw data it made.
    ImDrawData& frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        body();
        ImGui::Render();
        return *ImGui::GetDrawData();
    }

    UiAssets assets;
    CanvasViewport view;

  private:
    ImGuiContext* context_ = nullptr;
};

// What a draw list holds, for checks: the vertices' bounding box and colours.
struct DrawnBox {
    ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    int vertices = 0;
    bool empty() const { return vertices == 0; }
};

inline DrawnBox boxOf(const ImDrawList& list, int from = 0, int to = -1) {
    DrawnBox b;
    if (to < 0) to = list.VtxBuffer.Size;
    for (int i = from; i < to; ++i) {
        const ImVec2 p = list.VtxBuffer[i].pos;
        b.min = ImVec2(std::min(b.min.x, p.x), std::min(b.min.y, p.y));
        b.max = ImVec2(std::max(b.max.x, p.x), std::max(b.max.y, p.y));
        ++b.vertices;
    }
    return b;
}

// An outlined shape's anti-aliased fringe reaches up to a pixel past its edge, and where that
// lands depends on float rounding: check that the drawn box covers `rect` (a window rect: x0, y0,
// x1, y1) and spills over it by no more than that fringe, never against the edge itself.
inline void expectCovers(const DrawnBox& box, const glm::vec4& rect, float fringe = 1.0f) {
    constexpr float eps = 0.01f;
    EXPECT_LE(box.min.x, rect.x + eps);
    EXPECT_GE(box.min.x, rect.x - fringe);
    EXPECT_LE(box.min.y, rect.y + eps);
    EXPECT_GE(box.min.y, rect.y - fringe);
    EXPECT_GE(box.max.x, rect.z - eps);
    EXPECT_LE(box.max.x, rect.z + fringe);
    EXPECT_GE(box.max.y, rect.w - eps);
    EXPECT_LE(box.max.y, rect.w + fringe);
}

inline int countColour(const ImDrawList& list, ImU32 colour) {
    int n = 0;
    for (const ImDrawVert& v : list.VtxBuffer) n += v.col == colour;
    return n;
}

} // namespace fl::uitest
