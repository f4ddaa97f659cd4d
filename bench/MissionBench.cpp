// The mission at full load: the whole "Game Play" scene (20 levels built, one active, with its
// coins, checkpoints, pedestrians, cutscenes and the HUD), the player's vehicle on the autopilot
// and the traffic around it.
#include "app/Game.h"
#include "game/mission/GamePlayManager.h"
#include "game/mission/MiniMap.h"
#include "game/mission/UIManager.h"
#include "game/mission/VehicleRecovery.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/traffic/TrafficSpawner.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace fl {
namespace {

constexpr float kFrame = 1.0f / 60;

std::filesystem::path dataDir(const char* what) {
    auto p = std::filesystem::temp_directory_path() /
             ("fl-bench-" + std::string(what) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    return p;
}

std::unique_ptr<Game> mission(int level, const std::filesystem::path& data) {
    Log::setQuiet(true);
    GameOptions o;
    o.dataDir = data;
    o.assetsDir = FL_BENCH_ASSETS;
    o.firstScene = "Game Play";
    o.script = PlayScript::parse("at 0.2 drive on\n");
    auto g = std::make_unique<Game>(std::move(o));
    g->prefs().setInt("CurrentLevel", level);
    g->prefs().setInt("Vehicle", 1);
    return g;
}

// One frame of the mission while the player drives: every behaviour of the level and the HUD,
// the physics steps of 1/60 s, the vehicle on the autopilot and `cars` traffic cars about it.
void BM_MissionFrame(benchmark::State& state) {
    const auto data = dataDir("frame");
    auto g = mission(1, data);
    // The intro, the opening and the station cutscenes: then the player has control.
    while (!GamePlayManager::instance || !GamePlayManager::instance->rccCanvas->activeSelf() ||
           g->world().time().time < 20)
        g->frame(kFrame);
    TrafficSpawner& traffic = *g->world().findComponent<TrafficSpawner>();
    traffic.maxCars = static_cast<int>(state.range(0));
    traffic.spacing = 8;
    // The second argument: the fire engine's right of way and the recovery on (1) or off (0).
    const bool rules = state.range(1) != 0;
    traffic.yieldRange = rules ? 40.0f : 0.0f;
    if (VehicleRecovery* recovery = g->world().findComponent<VehicleRecovery>())
        recovery->setEnabled(rules);
    for (int i = 0; i < 600 && static_cast<int>(traffic.cars().size()) < traffic.maxCars; ++i)
        g->frame(kFrame);
    if (g->world().get<SceneManager>().activeSceneName() != "Game Play") {
        state.SkipWithError("the mission ended before the measurement");
        return;
    }
    // 50 s of the drive, short of the finish; the countdown is put out of reach.
    UIManager::instance->mytime = 1e6f;
    for (auto _ : state) g->frame(kFrame);
    state.counters["traffic_cars"] = static_cast<double>(traffic.cars().size());
    g.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrame)
    ->Args({0, 1})
    ->Args({10, 1})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({40, 1})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// A whole mission from the scene's load to "Game Over": the cutscenes, the autopilot's drive
// with the traffic, the final cutscene and the fire sequence, headless; the counter is game time
// over wall time.
void BM_DriveLevel(benchmark::State& state) {
    double game = 0, wall = 0;
    for (auto _ : state) {
        const auto data = dataDir("drive");
        const auto t0 = std::chrono::steady_clock::now();
        auto g = mission(static_cast<int>(state.range(0)), data);
        SceneManager& scenes = g->world().get<SceneManager>();
        while (g->world().time().time < 300 && scenes.activeSceneName() != "Game Over")
            g->frame(kFrame);
        game += g->world().time().time;
        g.reset();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::filesystem::remove_all(data);
    }
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = game / wall;
}
BENCHMARK(BM_DriveLevel)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the map adds to a mission frame: its late hook on level 20 (the longest route) while the
// vehicle drives, the route's segments searched, the line left redrawn, marker and readouts.
void BM_MiniMapFrame(benchmark::State& state) {
    const auto data = dataDir("map");
    auto g = mission(20, data);
    while (!GamePlayManager::instance || !GamePlayManager::instance->rccCanvas->activeSelf() ||
           g->world().time().time < 30)
        g->frame(kFrame);
    MiniMap* map = nullptr;
    for (MiniMap* m : g->world().findComponents<MiniMap>())
        if (m->object().activeInHierarchy()) map = m;
    if (!map) {
        state.SkipWithError("no map on screen");
        return;
    }
    for (auto _ : state) map->onLateFrame();
    g.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MiniMapFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace fl
