// The interface's share of a windowed frame, without GL: painting a real screen into ImGui's
// draw lists (an ImGui frame around it), and the inspector's window over it.
#include "app/Game.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/uidraw/UiAssets.h"
#include "platform/uidraw/UiPainter.h"
#include "platform/window/Inspector.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <imgui.h>
#include <unistd.h>

namespace fl {
namespace {

// Every Screen in a process uses the same data folder, so only one may live at a time. The folder
// is emptied first, so no saved state carries over from the benchmark before.
struct Screen {
    explicit Screen(const char* scene) {
        Log::setQuiet(true);
        data = std::filesystem::temp_directory_path() / ("fl-bench-ui-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        GameOptions o;
        o.dataDir = data;
        o.assetsDir = FL_BENCH_ASSETS;
        o.firstScene = scene;
        game = std::make_unique<Game>(std::move(o));
        for (int i = 0; i < 120; ++i) game->frame(1.0f / 60); // up and settled
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Keeps ImGui from reading or writing its settings file, which could change the window
        // layout between runs.
        io.IniFilename = nullptr;
        // No window backend runs here, so the display size and frame time that ImGui needs are set
        // by hand.
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60;
        assets.load(*io.Fonts, std::filesystem::path(FL_BENCH_ASSETS) / "sprites");
    }
    ~Screen() {
        // The game goes before its data folder is removed.
        ImGui::DestroyContext(context);
        game.reset();
        std::filesystem::remove_all(data);
    }
    std::filesystem::path data;
    std::unique_ptr<Game> game;
    ImGuiContext* context = nullptr;
    UiAssets assets;
};

void paintScreen(benchmark::State& state, const char* scene, bool inspector) {
    Screen s(scene);
    // Declared after the Screen, so the painter and the inspector are destroyed before the assets
    // and world they were given.
    UiPainter painter(s.assets);
    Inspector insp(s.game->world());
    const CanvasViewport view = CanvasViewport::fit(1280, 720);
    int vertices = 0;
    for (auto _ : state) {
        ImGui::NewFrame();
        // The background list is drawn beneath ImGui's windows, so the inspector lands on top. The
        // game isn't stepped in this loop, which leaves its frame cost out of the figure.
        painter.paint(s.game->world(), ImGui::GetBackgroundDrawList(), view);
        if (inspector) insp.draw({});
        ImGui::Render();
        // Draw data is valid only after Render. The counter reports the last frame's total, not a
        // sum.
        vertices = ImGui::GetDrawData()->TotalVtxCount;
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = vertices;
}

void BM_PaintGarage(benchmark::State& state) {
    paintScreen(state, "Vehicle Selection", false);
}
void BM_PaintLevelSelection(benchmark::State& state) {
    paintScreen(state, "Level Selection", false);
}
void BM_PaintGarageWithInspector(benchmark::State& state) {
    paintScreen(state, "Vehicle Selection", true);
}
BENCHMARK(BM_PaintGarage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintLevelSelection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintGarageWithInspector)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace fl
