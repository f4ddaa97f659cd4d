// Headline figures of scripts/bench that no other benchmark measures: start-up to the first frame,
// a scene switch and a frame's save transaction (the missions are bench_mission's).
#include "app/Game.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fl {
namespace {

constexpr float kFrame = 1.0f / 60;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}
std::filesystem::path dataDir(const char* what) {
    auto p = std::filesystem::temp_directory_path() /
             ("fl-headline-" + std::string(what) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    return p;
}

std::unique_ptr<Game> game(const std::filesystem::path& data, const std::string& scene,
                           const char* script = nullptr) {
    Log::setQuiet(true);
    GameOptions o;
    o.dataDir = data;
    o.assetsDir = FL_BENCH_ASSETS;
    o.firstScene = scene;
    if (script) o.script = PlayScript::parse(script);
    return std::make_unique<Game>(std::move(o));
}

// From nothing to the splash scene's first frame: the store opened, every layer set up, the
// scene read, checked and built, and one frame run.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto data = dataDir("start");
        state.ResumeTiming();
        auto g = game(data, "");
        g->frame(kFrame);
        benchmark::DoNotOptimize(g->world().sceneName());
        state.PauseTiming();
        g.reset();
        std::filesystem::remove_all(data);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// One switch between the garage and the level selection: the frame in which the old scene goes
// and the new one is read, checked, built and woken.
void BM_SceneSwitch(benchmark::State& state) {
    const auto data = dataDir("switch");
    auto g = game(data, "Vehicle Selection");
    for (int i = 0; i < 5; ++i) g->frame(kFrame);
    auto& scenes = g->world().get<SceneManager>();
    bool toLevels = true;
    for (auto _ : state) {
        state.PauseTiming();
        scenes.loadScene(toLevels ? "Level Selection" : "Vehicle Selection");
        toLevels = !toLevels;
        state.ResumeTiming();
        g->frame(kFrame);
    }
    g.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_SceneSwitch)->Unit(benchmark::kMillisecond)->Iterations(20);

// A frame's save transaction on disk: the few keys a busy frame changes, written in one
// transaction. p50 and p99 over the iterations.
void BM_SaveTransaction(benchmark::State& state) {
    const auto data = dataDir("save");
    auto store = PrefStore::open(data / "prefs.db");
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        store->setInt("TotalEarning", ++i);
        store->setInt("Earning", i % 2000);
        store->setFloat("Time", static_cast<float>(i) * 0.5f);
        store->setString("GameOver", i % 2 ? "LevelCompleted" : "Crash");
        store->setInt("LevelStar" + std::to_string(i % 20), i % 4);
        const auto t0 = Clock::now();
        store->flush();
        us.push_back(seconds(t0) * 1e6);
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    store.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_SaveTransaction)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
} // namespace fl
