// What a drawn frame allocates: the game in its window (under Xvfb, Mesa's llvmpipe), an idle
// garage and the mission's drive, each frame the windowed runner's own (events, the world's
// frame with the 3D scene, the interface, the swap, the frame statistics). Every figure is heap
// allocations per frame, counted by this binary's operator new; the times are llvmpipe's and
// say little. Without a display the benchmarks are skipped.
#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/WindowedSession.h"
#include "bench/AllocationCounter.h"
#include "game/mission/GamePlayManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/traffic/TrafficSpawner.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fl {
namespace {

std::filesystem::path scratch(const char* what) {
    auto p = std::filesystem::temp_directory_path() /
             ("fl-bench-window-" + std::string(what) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// A windowed run of `scene` at quality 0, timed by a play script (frames of 1/60 s, as the
// demo tour's screenshots are), or nothing when no window opens.
std::unique_ptr<WindowedSession> openSession(benchmark::State& state,
                                             const std::filesystem::path& dir,
                                             const std::string& scene, const std::string& script) {
    Log::setQuiet(true);
    setenv("SDL_AUDIODRIVER", "dummy", 0); // the sound card is not what is measured
    std::ofstream(dir / "script.txt") << script;
    auto session = std::make_unique<WindowedSession>(CommandLine::parse(
        {"--window", "--data-dir", (dir / "data").string(), "--assets", FL_BENCH_ASSETS, "--scene",
         scene, "--quality", "0", "--script", (dir / "script.txt").string()}));
    std::string error;
    if (session->open(false, error) != WindowedSession::Opened::Yes) {
        state.SkipWithError(("no window (run under Xvfb): " + error).c_str());
        return nullptr;
    }
    return session;
}

// One benchmark iteration per drawn frame: allocations per frame, and the share of frames that
// allocated at all.
void measure(benchmark::State& state, WindowedSession& s) {
    long long frames = 0, allocating = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        const long long at = bench::allocations();
        s.frame();
        ++frames;
        if (bench::allocations() != at) ++allocating;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
    state.counters["frames_allocating"] =
        static_cast<double>(allocating) / static_cast<double>(frames);
    state.SetLabel(s.world().sceneName());
}

// The garage once its stat bars are full and its fades over: nothing changes but the turning
// camera.
void BM_WindowIdleGarageFrame(benchmark::State& state) {
    const auto dir = scratch("garage");
    if (auto s = openSession(state, dir, "Vehicle Selection", "# nothing\n")) {
        for (int i = 0; i < 600; ++i) s->frame();
        measure(state, *s);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WindowIdleGarageFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// Level 1's drive on the autopilot with the traffic in, drawn from the vehicle camera (the
// opening cutscene skipped, as bench_presentation's mission does).
void BM_WindowMissionFrame(benchmark::State& state) {
    const auto dir = scratch("mission");
    if (auto s = openSession(state, dir, "Game Play", "at 0.2 drive on\n")) {
        s->game().prefs().setInt("CurrentLevel", 1);
        s->game().prefs().setInt("Vehicle", 1);
        for (int i = 0; i < 30; ++i) s->frame();
        GamePlayManager& gm = *GamePlayManager::instance;
        gm.rccCamera->setActive(true);
        gm.rccCanvas->setActive(true);
        s->world().callOp(gm, "TraficSIn");
        for (int i = 0; i < 300; ++i) s->frame();
        measure(state, *s);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WindowMissionFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
} // namespace fl
