#pragma once
#include "platform/uidraw/CanvasViewport.h"
#include "platform/uidraw/UiAssets.h"
#include "platform/uidraw/UiPainter.h"
#include "platform/window/Inspector.h"
#include "platform/window/SdlInputBridge.h"

#include <SDL.h>
#include <filesystem>

namespace fl {

class World;

// The interface side of a windowed run in one piece: its font and sprites, the painter, the SDL
// input bridge and the inspector. The windowed runner owns one per world and, each frame:
//
//   while (SDL_PollEvent(&e)) { ImGui_ImplSDL2_ProcessEvent(&e); ui.handle(e); ... }
//   ui.beginFrame(windowWidth, windowHeight);     // points: ImGui's DisplaySize, SDL_GetWindowSize
//   ImGui::NewFrame() ... game.frame(dt) ...      // 3D at step 8, then the onOverlay pass
//   ui.draw(stats);                               // widgets, adverts, the inspector (F1)
//   ImGui::Render(), then draw ImGui's draw data
//
// Every event goes to handle(), also while ImGui wants the mouse: the bridge asks ImGui itself
// and still lets go of a press the game had when the button comes up over an ImGui window.
// Sizes are window points, not drawable pixels: SDL's mouse and ImGui's draw lists use points.
//
// Construct it after ImGui::CreateContext and before the font atlas texture is uploaded: it
// adds its fonts and sprites to the atlas (fonts already there stay valid) and sets the default
// font. A texture uploaded earlier must be uploaded again (GetTexDataAsRGBA32 gives the new
// pixels).
class UiLayer {
  public:
    UiLayer(World& world, const std::filesystem::path& assetsDir,
            const std::filesystem::path& fontFile = UiAssets::kDefaultFont);

    // One SDL event; true when the game, an advert or the inspector key took it.
    bool handle(const SDL_Event& event) { return input_.handle(event, view_); }
    // Fits the canvas to the window and reads the game controller.
    void beginFrame(float windowWidth, float windowHeight);
    // Inside the ImGui frame, after the world's frame.
    void draw(const InspectorStats& stats);

    const CanvasViewport& viewport() const { return view_; }
    const UiAssets& assets() const { return assets_; }
    SdlInputBridge& input() { return input_; }
    Inspector& inspector() { return inspector_; }
    UiPainter& painter() { return painter_; }

  private:
    World& world_;
    UiAssets assets_;
    UiPainter painter_{assets_};
    SdlInputBridge input_;
    Inspector inspector_;
    CanvasViewport view_;
};

} // namespace fl
