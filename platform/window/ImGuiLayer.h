#pragma once
#include "platform/render/GlApi.h"

#include <string>

struct SDL_Window;
union SDL_Event;

namespace fl {

// Dear ImGui in the window: the context, the package's SDL2 platform backend, and a small GL
// renderer of its draw lists on the renderer's own ES 3.0 function table (the package's OpenGL3
// backend loads libGL through GLX by itself and uses desktop-only calls, so it would not run on an
// ES or EGL context). The font atlas is whatever the interface put into it before the first
// render (UiAssets); it goes up to GL then.
class ImGuiLayer {
  public:
    ImGuiLayer(SDL_Window* window, void* context, bool gles);
    ~ImGuiLayer();
    bool init(std::string& error);
    // Events for ImGui's own windows (the inspector). True when ImGui wants the mouse or keys.
    bool processEvent(const SDL_Event& e);
    bool wantsMouse() const;
    bool wantsKeyboard() const;
    void newFrame();
    // Draws everything ImGui gathered this frame into the default framebuffer.
    void render(int width, int height);

  private:
    void uploadFonts();
    SDL_Window* window_;
    void* context_;
    bool gles_;
    bool backend_ = false;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
    GLint locProj_ = -1, locTex_ = -1;
};

} // namespace fl
