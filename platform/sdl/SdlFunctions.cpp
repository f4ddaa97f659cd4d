// The SDL functions the engine and Dear ImGui's SDL backend call, each forwarding to the real
// one in the library SdlLibrary opens on first use. A function SDL does not have does nothing
// and returns zero. Calling one the list lacks is a link error, so the list stays complete.
#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>
#include <string>
#include <type_traits>

namespace {

// Looks the real function up by `name` once per wrapper and passes the arguments on. `Fn` is the
// wrapper's own address: it gives the type to cast to and, being a template argument, gives each
// wrapper its own instantiation and so its own cached pointer. With the type alone as argument,
// functions of one signature, such as SDL_DestroyWindow and SDL_GL_SwapWindow, would share one
// pointer. `Fn` itself is not called, as that would recurse. `name` must be the same function's
// name, since nothing compares the two.
template <auto Fn, class... A> auto call(const char* name, A... a) {
    using F = decltype(Fn);
    // The static is set on the first call and kept, null included, so later calls skip the look-up
    // and a function that was not found stays absent for the process.
    static const F real = reinterpret_cast<F>(fl::SdlLibrary::symbol(name));
    using R = std::invoke_result_t<F, A...>;
    if (!real) {
        // A void function has no value to make; for the rest R{} gives 0, a null pointer or the
        // enum's zero value (SDL_FALSE, KMOD_NONE).
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    // Valid for void functions too, since C++ lets a void function return a void expression; the
    // wrappers below rely on the same rule.
    return real(a...);
}

} // namespace

extern "C" {

// Without the library nothing starts, and the error says why.
int SDL_InitSubSystem(Uint32 flags) {
    // For this function 0 means success, so the zero call() falls back to would report a working
    // SDL; the check turns it into SDL's failure value, -1.
    if (!fl::SdlLibrary::symbol("SDL_InitSubSystem")) return -1;
    return call<&SDL_InitSubSystem>("SDL_InitSubSystem", flags);
}
const char* SDL_GetError(void) {
    // Tested before call(), whose fallback would be a null pointer where callers expect text.
    if (!fl::SdlLibrary::symbol("SDL_GetError")) {
        // SdlLibrary::error() returns a string by value, so the text needs a home that outlives
        // this call. One per thread keeps another thread from rewriting it; the pointer holds
        // until the same thread comes here again.
        static thread_local std::string why;
        why = fl::SdlLibrary::error();
        return why.c_str();
    }
    return call<&SDL_GetError>("SDL_GetError");
}

int SDL_CaptureMouse(SDL_bool enabled) {
    return call<&SDL_CaptureMouse>("SDL_CaptureMouse", enabled);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    return call<&SDL_CloseAudioDevice>("SDL_CloseAudioDevice", dev);
}
SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id) {
    return call<&SDL_CreateSystemCursor>("SDL_CreateSystemCursor", id);
}
// Null is also what SDL returns on failure, so a caller's check for it covers the absent library
// too.
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return call<&SDL_CreateWindow>("SDL_CreateWindow", title, x, y, w, h, flags);
}
// Without the library this returns at once, so a loop paced by it alone does not wait.
void SDL_Delay(Uint32 ms) {
    return call<&SDL_Delay>("SDL_Delay", ms);
}
void SDL_DestroyWindow(SDL_Window* window) {
    return call<&SDL_DestroyWindow>("SDL_DestroyWindow", window);
}
void SDL_FreeCursor(SDL_Cursor* cursor) {
    return call<&SDL_FreeCursor>("SDL_FreeCursor", cursor);
}
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    return call<&SDL_GL_CreateContext>("SDL_GL_CreateContext", window);
}
void SDL_GL_DeleteContext(SDL_GLContext context) {
    return call<&SDL_GL_DeleteContext>("SDL_GL_DeleteContext", context);
}
// Without the library `w` and `h` are left unwritten, so a caller that needs defined values sets
// them beforehand.
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    return call<&SDL_GL_GetDrawableSize>("SDL_GL_GetDrawableSize", window, w, h);
}
void* SDL_GL_GetProcAddress(const char* proc) {
    return call<&SDL_GL_GetProcAddress>("SDL_GL_GetProcAddress", proc);
}
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    return call<&SDL_GL_MakeCurrent>("SDL_GL_MakeCurrent", window, context);
}
void SDL_GL_ResetAttributes(void) {
    return call<&SDL_GL_ResetAttributes>("SDL_GL_ResetAttributes");
}
int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    return call<&SDL_GL_SetAttribute>("SDL_GL_SetAttribute", attr, value);
}
int SDL_GL_SetSwapInterval(int interval) {
    return call<&SDL_GL_SetSwapInterval>("SDL_GL_SetSwapInterval", interval);
}
void SDL_GL_SwapWindow(SDL_Window* window) {
    return call<&SDL_GL_SwapWindow>("SDL_GL_SwapWindow", window);
}
void SDL_GameControllerClose(SDL_GameController* gamecontroller) {
    return call<&SDL_GameControllerClose>("SDL_GameControllerClose", gamecontroller);
}
Sint16 SDL_GameControllerGetAxis(SDL_GameController* gamecontroller, SDL_GameControllerAxis axis) {
    return call<&SDL_GameControllerGetAxis>("SDL_GameControllerGetAxis", gamecontroller, axis);
}
Uint8 SDL_GameControllerGetButton(SDL_GameController* gamecontroller,
                                  SDL_GameControllerButton button) {
    return call<&SDL_GameControllerGetButton>("SDL_GameControllerGetButton", gamecontroller,
                                              button);
}
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* gamecontroller) {
    return call<&SDL_GameControllerGetJoystick>("SDL_GameControllerGetJoystick", gamecontroller);
}
const char* SDL_GameControllerName(SDL_GameController* gamecontroller) {
    return call<&SDL_GameControllerName>("SDL_GameControllerName", gamecontroller);
}
SDL_GameController* SDL_GameControllerOpen(int joystick_index) {
    return call<&SDL_GameControllerOpen>("SDL_GameControllerOpen", joystick_index);
}
// The text SDL returns is the caller's to release, with SDL_free() below, which goes to the same
// library and so the same allocator; the fallback is null, not an empty string.
char* SDL_GetClipboardText(void) {
    return call<&SDL_GetClipboardText>("SDL_GetClipboardText");
}
const char* SDL_GetCurrentVideoDriver(void) {
    return call<&SDL_GetCurrentVideoDriver>("SDL_GetCurrentVideoDriver");
}
Uint32 SDL_GetGlobalMouseState(int* x, int* y) {
    return call<&SDL_GetGlobalMouseState>("SDL_GetGlobalMouseState", x, y);
}
SDL_Window* SDL_GetKeyboardFocus(void) {
    return call<&SDL_GetKeyboardFocus>("SDL_GetKeyboardFocus");
}
SDL_Keymod SDL_GetModState(void) {
    return call<&SDL_GetModState>("SDL_GetModState");
}
SDL_Window* SDL_GetMouseFocus(void) {
    return call<&SDL_GetMouseFocus>("SDL_GetMouseFocus");
}
Uint32 SDL_GetMouseState(int* x, int* y) {
    return call<&SDL_GetMouseState>("SDL_GetMouseState", x, y);
}
Uint64 SDL_GetPerformanceCounter(void) {
    return call<&SDL_GetPerformanceCounter>("SDL_GetPerformanceCounter");
}
// The fallback is 0, so a caller dividing by it must have SDL loaded.
Uint64 SDL_GetPerformanceFrequency(void) {
    return call<&SDL_GetPerformanceFrequency>("SDL_GetPerformanceFrequency");
}
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    return call<&SDL_GetWindowFlags>("SDL_GetWindowFlags", window);
}
void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) {
    return call<&SDL_GetWindowPosition>("SDL_GetWindowPosition", window, x, y);
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    return call<&SDL_GetWindowSize>("SDL_GetWindowSize", window, w, h);
}
SDL_bool SDL_IsGameController(int joystick_index) {
    return call<&SDL_IsGameController>("SDL_IsGameController", joystick_index);
}
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) {
    return call<&SDL_JoystickInstanceID>("SDL_JoystickInstanceID", joystick);
}
void SDL_LockAudioDevice(SDL_AudioDeviceID dev) {
    return call<&SDL_LockAudioDevice>("SDL_LockAudioDevice", dev);
}
// 0 is SDL's own failure value here, so the fallback reads as a device that did not open;
// `obtained` then stays unwritten.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
    return call<&SDL_OpenAudioDevice>("SDL_OpenAudioDevice", device, iscapture, desired, obtained,
                                      allowed_changes);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    return call<&SDL_PauseAudioDevice>("SDL_PauseAudioDevice", dev, pause_on);
}
// 0 means no event is waiting, so without the library a polling loop ends at once and `event` is
// untouched.
int SDL_PollEvent(SDL_Event* event) {
    return call<&SDL_PollEvent>("SDL_PollEvent", event);
}
void SDL_QuitSubSystem(Uint32 flags) {
    return call<&SDL_QuitSubSystem>("SDL_QuitSubSystem", flags);
}
int SDL_SetClipboardText(const char* text) {
    return call<&SDL_SetClipboardText>("SDL_SetClipboardText", text);
}
void SDL_SetCursor(SDL_Cursor* cursor) {
    return call<&SDL_SetCursor>("SDL_SetCursor", cursor);
}
SDL_bool SDL_SetHint(const char* name, const char* value) {
    return call<&SDL_SetHint>("SDL_SetHint", name, value);
}
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return call<&SDL_SetWindowFullscreen>("SDL_SetWindowFullscreen", window, flags);
}
int SDL_ShowCursor(int toggle) {
    return call<&SDL_ShowCursor>("SDL_ShowCursor", toggle);
}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID dev) {
    return call<&SDL_UnlockAudioDevice>("SDL_UnlockAudioDevice", dev);
}
void SDL_WarpMouseInWindow(SDL_Window* window, int x, int y) {
    return call<&SDL_WarpMouseInWindow>("SDL_WarpMouseInWindow", window, x, y);
}
void SDL_free(void* mem) {
    return call<&SDL_free>("SDL_free", mem);
}
}
