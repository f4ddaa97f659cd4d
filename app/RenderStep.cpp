#include "app/RenderStep.h"

#include "platform/core/World.h"
#include "platform/render/ImGuiLayer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fl {

void RenderStep::render(World& world) {
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    renderer_.render(world, w, h, world.time().deltaTime);
    imgui_.newFrame();
    // UI: the retained widgets go here, on ImGui's background list so that ImGui windows
    // (the inspector) stay above them:
    //   UiPainter::paint(world, ImGui::GetBackgroundDrawList(), CanvasViewport::fit(w, h));
}

} // namespace fl
