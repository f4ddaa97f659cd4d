// The mission at full load: the whole "Game Play" scene (20 levels built, one active), the
// player's vehicle on the autopilot and the traffic around it.
#include "app/Game.h"
#include "game/mission/GamePlayManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/vehicle/Autopilot.h"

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

// One frame of the mission: every behaviour and the physics steps of 1/60 s, with the vehicle
// driving and 20 traffic cars about it.
void BM_MissionFrame(benchmark::State& state) {
    const auto data = dataDir("frame");
    auto g = mission(1, data);
    for (int i = 0; i < 30; ++i) g->frame(kFrame);
    GamePlayManager& gm = *GamePlayManager::instance;
    gm.rccCamera->setActive(true);
    gm.rccCanvas->setActive(true);
    g->world().callOp(gm, "TraficSIn");
    TrafficSpawner& traffic = *g->world().findComponent<TrafficSpawner>();
    traffic.spacing = 8;
    for (int i = 0; i < 600 && traffic.cars().size() < 20; ++i) g->frame(kFrame);
    for (auto _ : state) g->frame(kFrame);
    state.counters["traffic_cars"] = static_cast<double>(traffic.cars().size());
    g.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrame)->Unit(benchmark::kMicrosecond);

// Level 1 from the scene's load to the autopilot's stop at the finish, headless; the counter is
// game time over wall time.
void BM_DriveLevel1(benchmark::State& state) {
    double game = 0, wall = 0;
    for (auto _ : state) {
        const auto data = dataDir("drive");
        const auto t0 = std::chrono::steady_clock::now();
        auto g = mission(1, data);
        Autopilot* pilot = nullptr;
        while (g->world().time().time < 200) {
            g->frame(kFrame);
            if (!pilot)
                if (SceneObject* p = g->world().findWithTag("Player")) pilot = p->find<Autopilot>();
            if (pilot && pilot->arrived()) break;
        }
        game += g->world().time().time;
        g.reset();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::filesystem::remove_all(data);
    }
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = game / wall;
}
BENCHMARK(BM_DriveLevel1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace fl
