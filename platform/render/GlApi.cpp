/*
 * Defines the OpenGL function pointers, fills them from the driver and collects GL errors. load()
 * must succeed with a context current before checkErrors() or other GL calls, since each pointer
 * starts as null.
 */
#include "platform/render/GlApi.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <cstdio>

namespace fl::gl {

#define FL_GL_DEFINE(type, name) type name = nullptr;
FL_GL_FUNCTIONS(FL_GL_DEFINE)
#undef FL_GL_DEFINE

namespace {
long errors = 0;
}

bool load(std::string& missing) {
#define FL_GL_LOAD(type, name)                                                                     \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                              \
    if (!name) {                                                                                   \
        missing = "gl" #name;                                                                      \
        return false;                                                                              \
    }
    // The first missing function ends the loading and leaves the entries after it untouched.
    FL_GL_FUNCTIONS(FL_GL_LOAD)
#undef FL_GL_LOAD
    return true;
}

int checkErrors(const char* where) {
    int n = 0;
    std::string codes;
    // The cap of 16 ends the loop if GetError keeps returning an error, as it can without a usable
    // context.
    for (GLenum e; (e = GetError()) != GL_NO_ERROR && n < 16; ++n) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " 0x%04x", e);
        codes += buf;
    }
    if (n) {
        errors += n;
        Log::error(std::string("render: GL error") + codes + " in " + where);
    }
    return n;
}

long errorCount() {
    return errors;
}

} // namespace fl::gl
