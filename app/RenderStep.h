#pragma once
#include "platform/core/Subsystem.h"

namespace fl {

class Renderer;
class ImGuiLayer;
class Window;

// Step 8 of the frame in the window: the 3D scene, then ImGui's frame opens and the interface is
// painted, so the world's `onOverlay` pass that follows draws into the same ImGui frame.
class RenderStep : public Subsystem {
  public:
    RenderStep(Window& window, Renderer& renderer, ImGuiLayer& imgui)
        : window_(window), renderer_(renderer), imgui_(imgui) {}
    // Frames that catch up with the clock are not drawn: what moves with the picture (the
    // particles, the wheels) moves on by the scaled time since the last drawn frame.
    void update(World& world) override;
    void render(World& world) override;

  private:
    float sinceDrawn_ = 0;
    Window& window_;
    Renderer& renderer_;
    ImGuiLayer& imgui_;
};

} // namespace fl
