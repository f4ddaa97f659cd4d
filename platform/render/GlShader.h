#pragma once
#include "platform/render/GlApi.h"

#include <string>

namespace fl::gl {

// The first line of every shader: GLSL 3.30 core on desktop, GLSL ES 3.00 on a phone. The bodies
// keep to what both accept (precision statements are allowed and ignored on desktop).
const char* shaderHeader(bool gles);

// Compiles and links a program; 0 with `error` naming `what` and the driver's log.
GLuint buildProgram(bool gles, const char* vertex, const char* fragment, const char* what,
                    std::string& error);

} // namespace fl::gl
