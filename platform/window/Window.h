#pragma once
#include <string>

struct SDL_Window;

namespace fl {

// The game's window and its GL context: 1280×720, resizable, landscape. A desktop OpenGL 3.3 core
// context, or with `gles` an OpenGL ES 3.0 one (what a phone has); vsync on where the driver
// offers it. F11 switches to full screen and back.
class Window {
  public:
    struct Options {
        int width = 1280, height = 720;
        bool gles = false;
        bool vsync = true;
        // SDL falls back to an offscreen surface where there is no display; that is only taken
        // when asked for (a forced window still draws and takes screenshots there).
        bool allowOffscreen = false;
        std::string title = "Firelane";
    };
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with `error` set ("no display", "no OpenGL 3.3 core context: …") when there is none.
    bool open(const Options& options, std::string& error);
    SDL_Window* sdl() const { return window_; }
    void* context() const { return context_; }
    bool gles() const { return gles_; }
    // The drawable's size in pixels.
    void drawableSize(int& w, int& h) const;
    void toggleFullScreen();
    void swap();
    // "OpenGL 3.3 (Core Profile) Mesa 22.3.6, llvmpipe (LLVM 15.0.6, 256 bits)"
    std::string description() const;

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool videoInit_ = false;
};

} // namespace fl
