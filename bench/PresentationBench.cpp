// What the presentation behaviours cost a frame: the mission at full load (as bench_mission
// runs it) bare and dressed with one of every per-frame behaviour on its own object, and an
// interface scene that only animates. Every figure comes with the heap allocations per frame,
// counted by this binary's operator new.
#include "app/Game.h"
#include "bench/AllocationCounter.h"
#include "game/mission/GamePlayManager.h"
#include "game/presentation/ArrowFollowTarget.h"
#include "game/presentation/AxisRotator.h"
#include "game/presentation/CurrencyManager.h"
#include "game/presentation/NeonFinish.h"
#include "game/presentation/doomoffset.h"
#include "game/presentation/helifanrotate.h"
#include "game/presentation/imageonoff.h"
#include "game/presentation/skyboxrotate.h"
#include "game/presentation/specbaranimator.h"
#include "game/presentation/trucklightsonoff.h"
#include "game/presentation/water.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fl {
namespace {

constexpr float kFrame = 1.0f / 60;

// Runs `frames` frames in the benchmark loop and reports time and allocations per frame.
void measure(benchmark::State& state, Game& g) {
    long long frames = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        g.frame(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
    state.SetLabel(g.world().sceneName());
}

std::unique_ptr<Game> fullMission(const std::filesystem::path& data) {
    Log::setQuiet(true);
    GameOptions o;
    o.dataDir = data;
    o.assetsDir = FL_BENCH_ASSETS;
    o.firstScene = "Game Play";
    o.script = PlayScript::parse("at 0.2 drive on\n");
    auto g = std::make_unique<Game>(std::move(o));
    g->prefs().setInt("CurrentLevel", 1);
    g->prefs().setInt("Vehicle", 1);
    for (int i = 0; i < 30; ++i) g->frame(kFrame);
    GamePlayManager& gm = *GamePlayManager::instance;
    gm.rccCamera->setActive(true);
    gm.rccCanvas->setActive(true);
    g->world().callOp(gm, "TraficSIn");
    TrafficSpawner& traffic = *g->world().findComponent<TrafficSpawner>();
    traffic.spacing = 8;
    for (int i = 0; i < 600 && traffic.cars().size() < 20; ++i) g->frame(kFrame);
    return g;
}

// One of every behaviour that works each frame, as the mission's dressing places them: rotors,
// sky, scrollers, the guidance arrow and a coin counter; with `switching`, also the blinking
// lights and a light chaser, which switch objects on and off every 0.3 and 0.15 s.
void dress(World& w, bool switching) {
    SceneObject& goal = w.createObject("Bench Goal");
    goal.setPosition({0, 0, 500});
    SceneObject& arrow = w.createObject("Bench Arrow");
    arrow.add<ArrowFollowTarget>().Target = goal;
    w.createObject("Bench Sky").add<skyboxrotate>();
    for (int k = 0; k < 2; ++k) {
        w.createObject("Bench Rotor").add<helifanrotate>();
        w.createObject("Bench Rotator").add<AxisRotator>().Axis = {0, 90, 0};
        SceneObject& lake = w.createObject("Bench Water");
        lake.add<MeshRenderer>();
        lake.add<water>();
        SceneObject& dome = w.createObject("Bench Dome");
        dome.add<MeshRenderer>();
        dome.add<doomoffset>();
        if (!switching) continue;
        w.createObject("Bench Truck Light").add<trucklightsonoff>();
        w.createObject("Bench Image Blink").add<imageonoff>();
    }
    SceneObject& coins = w.createObject("Bench Coins");
    coins.add<CurrencyManager>().CurrencyText = coins.add<Label>();
    if (!switching) return;
    List<Ref<SceneObject>> row;
    for (int k = 0; k < 6; ++k) row.push_back(w.createObject("Bench Neon"));
    w.createObject("Bench Chaser").add<NeonFinish>().neonObject = row;
}

std::filesystem::path dataDir(const char* what) {
    auto p = std::filesystem::temp_directory_path() /
             ("fl-bench-" + std::string(what) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    return p;
}

void BM_MissionFrameBare(benchmark::State& state) {
    const auto data = dataDir("bare");
    auto g = fullMission(data);
    measure(state, *g);
    g.reset();
    std::filesystem::remove_all(data);
}
// 3000 frames: 50 s of the drive, well within level 1's countdown, so every frame is the mission.
BENCHMARK(BM_MissionFrameBare)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5);

void BM_MissionFrameDressed(benchmark::State& state) {
    const auto data = dataDir("dressed");
    auto g = fullMission(data);
    dress(g->world(), state.range(0) != 0);
    for (int i = 0; i < 60; ++i) g->frame(kFrame);
    measure(state, *g);
    g.reset();
    std::filesystem::remove_all(data);
}
// Argument 0: the behaviours that only move things; 1: the blinkers and the chaser too.
BENCHMARK(BM_MissionFrameDressed)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000)
    ->Repetitions(5)
    ->Arg(0)
    ->Arg(1);

// The garage's stat bars once they are full, with the scene's fades over: an idle menu frame.
void BM_IdleMenuFrame(benchmark::State& state) {
    const auto data = dataDir("menu");
    Log::setQuiet(true);
    GameOptions o;
    o.dataDir = data;
    o.assetsDir = FL_BENCH_ASSETS;
    o.firstScene = "Vehicle Selection";
    auto g = std::make_unique<Game>(std::move(o));
    for (int i = 0; i < 600; ++i) g->frame(kFrame); // bars full, fades over, counting stopped
    measure(state, *g);
    g.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace fl
