#pragma once
#include <string>

namespace fl {

// SDL2 is opened on first use, not at process start: a headless run never touches it and so
// never maps the forty-odd libraries it pulls in (X11, Wayland, PulseAudio, D-Bus, codecs).
// The SDL functions the engine calls are defined in this library and forward to the real ones;
// with SDL missing they do nothing, SDL_InitSubSystem fails and SDL_GetError says why.
class SdlLibrary {
  public:
    static constexpr const char* kFile = "libSDL2-2.0.so.0";

    // The real function `name`, opening the library on the first call; nullptr when the
    // library or the function cannot be had.
    static void* symbol(const char* name);
    // True once the library is open.
    static bool loaded();
    // Why the library could not be opened ("" while nothing failed).
    static std::string error();

    // Opens `file` as the library is opened: false and the reason when it cannot.
    static bool tryOpen(const std::string& file, void*& handle, std::string& error);
};

} // namespace fl
