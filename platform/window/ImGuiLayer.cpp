/*
 * Runs Dear ImGui in an SDL window and draws its output through the gl function table. After init
 * has succeeded, each frame feeds events in, opens with newFrame and ends with render, which
 * replays ImGui's draw lists using one shader, one vertex array and two streamed buffers. The font
 * atlas becomes a texture at the first newFrame, and its name comes back to render inside the draw
 * commands. Everything from init to the destructor needs the GL context to be current.
 */
#include "platform/window/ImGuiLayer.h"

#include "platform/core/Log.h"
#include "platform/render/GlShader.h"
#include "platform/window/shaders/Shaders.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace fl {

ImGuiLayer::ImGuiLayer(SDL_Window* window, void* context, bool gles)
    : window_(window), context_(context), gles_(gles) {}

// The SDL2 backend keeps its data in the ImGui context, so it must shut down before the context
// goes. After a failed init some GL names are still 0, which GL's delete calls ignore.
ImGuiLayer::~ImGuiLayer() {
    if (backend_) ImGui_ImplSDL2_Shutdown();
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    gl::DeleteTextures(1, &font_);
    gl::DeleteBuffers(1, &vbo_);
    gl::DeleteBuffers(1, &ibo_);
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteProgram(program_);
}

bool ImGuiLayer::init(std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing written beside the game
    io.BackendRendererName = "firelane-gl";
    // Tells ImGui that render honours VtxOffset, so one draw list can hold more than 65536
    // vertices even with 16-bit indices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, context_)) {
        error = "ImGui's SDL2 backend did not start";
        return false;
    }
    // Set before the shader is built, so that a failure there still has the destructor shut the
    // backend down.
    backend_ = true;

    program_ = gl::buildProgram(gles_, embedded::kInterfaceVertex, embedded::kInterfaceFragment,
                                "interface", error);
    if (!program_) return false;
    locProj_ = gl::GetUniformLocation(program_, "uProj");
    locTex_ = gl::GetUniformLocation(program_, "uTex");
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::GenBuffers(1, &ibo_);
    gl::checkErrors("interface set-up");
    return true;
}

void ImGuiLayer::uploadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // This builds the atlas if it is not built yet, so fonts have to be added before the first
    // newFrame.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    gl::GenTextures(1, &font_);
    gl::BindTexture(GL_TEXTURE_2D, font_);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(font_)));
    // The GL copy is what draws from now on; the atlas's own pixels, and the font files it was
    // rasterised from (it is never built again), would only take memory.
    io.Fonts->ClearTexData();
    io.Fonts->ClearInputData();
    Log::info("interface: atlas " + std::to_string(w) + "x" + std::to_string(h) + " uploaded");
}

bool ImGuiLayer::processEvent(const SDL_Event& e) {
    return ImGui_ImplSDL2_ProcessEvent(&e);
}

bool ImGuiLayer::wantsMouse() const {
    return ImGui::GetIO().WantCaptureMouse;
}

bool ImGuiLayer::wantsKeyboard() const {
    return ImGui::GetIO().WantCaptureKeyboard;
}

void ImGuiLayer::newFrame() {
    // What the backend's NewFrame would do: the atlas as filled so far goes up once.
    if (!font_) uploadFonts();
    // The backend fills in display size, elapsed time and mouse state, which ImGui::NewFrame then
    // reads; the order matters.
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void ImGuiLayer::render(int width, int height) {
    // Called before the early return, so the ImGui frame is closed even when there is nothing to
    // draw or the window has no area.
    ImGui::Render();
    ImDrawData* dd = ImGui::GetDrawData();
    if (!dd || dd->CmdListsCount == 0 || width <= 0 || height <= 0) return;
    const ImVec2 scale = dd->FramebufferScale;
    gl::Enable(GL_BLEND);
    // Alpha has its own factors so that drawing over an opaque target leaves it opaque: 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, width, height);
    const float L = dd->DisplayPos.x, R = dd->DisplayPos.x + dd->DisplaySize.x;
    const float T = dd->DisplayPos.y, B = dd->DisplayPos.y + dd->DisplaySize.y;
    // A column-major orthographic projection from ImGui's coordinates, with y down, to clip space:
    // L goes to -1, R to 1, T to 1 and B to -1. With L 0 and R 800, x = 200 lands at 200 * 2 / 800
    // - 1 = -0.5.
    const float proj[16] = {2 / (R - L), 0, 0, 0,  0, 2 / (T - B),       0,
                            0,           0, 0, -1, 0, (R + L) / (L - R), (T + B) / (B - T),
                            0,           1};
    gl::UseProgram(program_);
    gl::Uniform1i(locTex_, 0);
    gl::UniformMatrix4fv(locProj_, 1, GL_FALSE, proj);
    gl::ActiveTexture(GL_TEXTURE0);
    // The vertex array comes first because it records the index buffer binding and the attribute
    // set-up that follow.
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    gl::EnableVertexAttribArray(2);
    // Points the three attributes at vertex number base of the bound vertex buffer. The colour's
    // four bytes are normalised to 0..1 for the shader.
    auto pointers = [](size_t base) {
        const GLsizei stride = sizeof(ImDrawVert);
        const size_t b = base * sizeof(ImDrawVert);
        gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(b + offsetof(ImDrawVert, pos)));
        gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(b + offsetof(ImDrawVert, uv)));
        gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                reinterpret_cast<void*>(b + offsetof(ImDrawVert, col)));
    };
    for (int n = 0; n < dd->CmdListsCount; ++n) {
        const ImDrawList* list = dd->CmdLists[n];
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                       list->VtxBuffer.Data, GL_STREAM_DRAW);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                       GLsizeiptr(list->IdxBuffer.Size * sizeof(ImDrawIdx)), list->IdxBuffer.Data,
                       GL_STREAM_DRAW);
        // A value no command uses as its offset, so the first command drawn from each list sets
        // the pointers.
        size_t boundBase = ~size_t(0);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must
                // not be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    cmd.UserCallback(list, &cmd);
                continue;
            }
            // Clip rectangles are in ImGui's display coordinates; subtracting the origin and
            // scaling turns them into framebuffer pixels.
            const float x0 = (cmd.ClipRect.x - L) * scale.x, y0 = (cmd.ClipRect.y - T) * scale.y;
            const float x1 = (cmd.ClipRect.z - L) * scale.x, y1 = (cmd.ClipRect.w - T) * scale.y;
            // Nothing would be visible, and glScissor rejects a negative width or height.
            if (x1 <= x0 || y1 <= y0) continue;
            // ES 3.0 has no base-vertex draw, so the vertex pointers move instead.
            if (cmd.VtxOffset != boundBase) {
                pointers(cmd.VtxOffset);
                boundBase = cmd.VtxOffset;
            }
            // GL measures the scissor box from the bottom, so its lower edge comes from y1: in a
            // 600 pixel high framebuffer, y1 = 150 gives 450.
            gl::Scissor(GLint(x0), GLint(height - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
            gl::BindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            gl::DrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                             sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
        }
    }
    // Scissoring and blending are switched off again; culling and depth testing stay off for
    // whatever draws next.
    gl::BindVertexArray(0);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::checkErrors("the interface");
}

} // namespace fl
