#include "app/RenderStep.h"

#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/window/ImGuiLayer.h"
#include "platform/window/Window.h"

namespace fl {

void RenderStep::update(World& world) {
    sinceDrawn_ += world.time().deltaTime;
}

void RenderStep::render(World& world) {
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    renderer_.render(world, w, h, sinceDrawn_);
    sinceDrawn_ = 0;
    // ImGui's frame opens here so that the world's onOverlay pass, which comes next, draws into
    // it; the interface (UiLayer::draw) follows after the frame.
    imgui_.newFrame();
}

} // namespace fl
