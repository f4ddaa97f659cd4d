/*
 * Opens the SDL2 library once, on the first look-up of a symbol or an error, and keeps the handle
 * or the reason for the life of the process, so a failed open is not tried again.
 */
#include "platform/sdl/SdlLibrary.h"

#include <atomic>
#include <dlfcn.h>

namespace fl {
namespace {

struct Opened {
    void* handle = nullptr;
    std::string error;
};
std::atomic<bool> gLoaded{false};

const Opened& opened() {
    static const Opened o = [] {
        Opened r;
        if (SdlLibrary::tryOpen(SdlLibrary::kFile, r.handle, r.error)) gLoaded = true;
        return r;
    }();
    return o;
}

} // namespace

bool SdlLibrary::tryOpen(const std::string& file, void*& handle, std::string& error) {
    handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) return true;
    // dlerror() may return null, which a std::string cannot be built from; the file name stands
    // in.
    const char* why = ::dlerror();
    error = "SDL2 cannot be loaded (" + std::string(why ? why : file) +
            "); install the SDL2 runtime (Debian: libsdl2-2.0-0)";
    return false;
}

void* SdlLibrary::symbol(const char* name) {
    const Opened& o = opened();
    return o.handle ? ::dlsym(o.handle, name) : nullptr;
}

bool SdlLibrary::loaded() {
    // Reads the flag alone, so asking does not open the library.
    return gLoaded;
}

std::string SdlLibrary::error() {
    return gLoaded ? std::string() : opened().error;
}

} // namespace fl
