/*
 * Compiles a vertex and a fragment shader and links them into a program, from bodies shared by
 * OpenGL ES and desktop GL. buildProgram() runs compile() for each, which puts shaderHeader() in
 * front of the body. A failed compile or link frees the objects made so far, fills error with the
 * driver's log and returns 0.
 */
#include "platform/render/GlShader.h"

#include <vector>

namespace fl::gl {

// The version line must come first in a shader, so bodies must not carry their own. ES gives
// fragment floats and shadow samplers no default precision, hence the other lines.
const char* shaderHeader(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                  "precision highp sampler2DShadow;\n"
                : "#version 330 core\nprecision highp float;\nprecision highp int;\n"
                  "precision highp sampler2DShadow;\n";
}

namespace {
GLuint compile(GLenum kind, bool gles, const char* body, const char* what, std::string& error) {
    GLuint s = CreateShader(kind);
    const char* parts[] = {shaderHeader(gles), body};
    ShaderSource(s, 2, parts, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The zeroed vector holds at least one character, so log.data() is a terminated string
        // even without a log.
        std::vector<char> log(len > 1 ? len : 1);
        GetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(what) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader: " + log.data();
        DeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GLuint buildProgram(bool gles, const char* vertex, const char* fragment, const char* what,
                    std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, gles, vertex, what, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, gles, fragment, what, error);
    if (!fs) {
        DeleteShader(vs);
        return 0;
    }
    GLuint p = CreateProgram();
    AttachShader(p, vs);
    AttachShader(p, fs);
    LinkProgram(p);
    // Attached shaders are only marked here and are freed along with the program.
    DeleteShader(vs);
    DeleteShader(fs);
    GLint ok = 0;
    GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(len > 1 ? len : 1);
        GetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(what) + " program: " + log.data();
        DeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace fl::gl
