/*
 * Fits the canvas to the window at the start of a frame, then paints the world's interface behind
 * ImGui's own windows and, while it is open, the inspector.
 */
#include "platform/window/UiLayer.h"

#include <imgui.h>

namespace fl {

UiLayer::UiLayer(World& world, const std::filesystem::path& assetsDir,
                 const std::filesystem::path& fontFile)
    : world_(world), input_(world), inspector_(world) {
    ImGuiIO& io = ImGui::GetIO();
    assets_.load(*io.Fonts, assetsDir / "sprites", fontFile);
    io.FontDefault = assets_.toolFont(); // the inspector and the overlay pass
}

void UiLayer::beginFrame(float windowWidth, float windowHeight) {
    view_ = CanvasViewport::fit(windowWidth, windowHeight);
    input_.beginFrame();
}

void UiLayer::draw(const InspectorStats& stats) {
    painter_.paint(world_, ImGui::GetBackgroundDrawList(), view_);
    if (!input_.inspectorOpen()) return;
    bool open = true;
    inspector_.draw(stats, &open);
    // The inspector's close button clears `open`; the bridge holds that state, so it must be told.
    if (!open) input_.setInspectorOpen(false);
}

} // namespace fl
