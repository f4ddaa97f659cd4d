// Reading, checking, building and switching to a 2,000-object scene. Goal: a switch under 20 ms.
// And the check of `firelane check-scenes` on scenes of 4 k to 256 k objects in chains as deep
// as a file may nest: the time per object stays flat (Complexity reports O(N)).
#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/RenderDataCheck.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

using namespace fl;

class BenchSprite : public Component {
  public:
    std::string sprite;
    float fill = 0;
    glm::vec4 tint{1};
    static void describe(Schema<BenchSprite>& s) {
        s.field("sprite", &BenchSprite::sprite)
            .field("fill", &BenchSprite::fill)
            .field("tint", &BenchSprite::tint);
    }
};

// Adds a list and two references to the plain values. In the scene file both references are
// written as object ids.
class BenchMover : public Behaviour {
  public:
    float speed = 0;
    int lane = 0;
    List<int> prices;
    Ref<SceneObject> next;
    Ref<BenchSprite> sprite;
    void Go() {}
    // These names are the keys bigScene writes under "fields", so renaming one here means renaming
    // it there too.
    static void describe(Schema<BenchMover>& s) {
        s.field("speed", &BenchMover::speed)
            .field("lane", &BenchMover::lane)
            .field("prices", &BenchMover::prices)
            .field("next", &BenchMover::next)
            .field("sprite", &BenchMover::sprite);
        s.op("Go", &BenchMover::Go);
    }
};

// 20 roots of 99 children each; every object has a mover, every other one a sprite too.
std::string bigScene(const std::string& name, int count) {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string id = "o" + std::to_string(i);
        nlohmann::json o = {
            {"id", id}, {"position", {i * 0.5, 0, -i * 0.25}}, {"rotation", {0, i % 360, 0}}};
        // Every hundredth object is a root and the 99 after it hang from it: object 257 gets 257 -
        // 57, so parent "o200", while 200 itself gets none.
        if (i % 100 != 0) o["parent"] = "o" + std::to_string(i - i % 100);
        // Each mover points at the object after it, and the modulo closes the ring: of 2000
        // objects, 1999 points at "o0". The other targets come later in the array than the mover
        // that names them, so a single pass in file order can't resolve them.
        nlohmann::json mover = {{"type", "BenchMover"},
                                {"fields",
                                 {{"speed", 1.5 + i},
                                  {"lane", i % 3},
                                  {"prices", {100, 200, 300}},
                                  {"next", "o" + std::to_string((i + 1) % count)}}}};
        if (i % 2 == 0) {
            // A component is referred to by the id of the object holding it. Only even objects
            // have a BenchSprite, so only their movers name one.
            mover["fields"]["sprite"] = id;
            o["components"] = {
                mover,
                {{"type", "BenchSprite"},
                 {"fields", {{"sprite", "bar"}, {"fill", 0.5}, {"tint", {1, 0, 0}}}}}};
        } else {
            o["components"] = {mover};
        }
        objects.push_back(o);
    }
    return nlohmann::json{{"scene", name}, {"objects", objects}}.dump();
}

// Holds the files for the whole run. The process id in the folder's name keeps two runs at the
// same time apart.
struct Assets {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fl-scene-bench-" + std::to_string(::getpid()));
    Assets() {
        Log::setQuiet(true);
        ClassRegistry::instance().add<BenchSprite>("BenchSprite");
        ClassRegistry::instance().add<BenchMover>("BenchMover");
        std::filesystem::create_directories(dir / "scenes");
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        std::ofstream(dir / "scenes" / "a.json") << bigScene("A", 2000);
        std::ofstream(dir / "scenes" / "b.json") << bigScene("B", 2000);
    }
    ~Assets() { std::filesystem::remove_all(dir); }
};

// Built by the first call and destroyed at exit. A filter can make any benchmark the first, so
// each one that needs the classes or files calls this before its timed loop.
Assets& assets() {
    static Assets a;
    return a;
}

void BM_ReadAndCheck2000(benchmark::State& state) {
    auto& a = assets();
    World world;
    ComponentCatalog catalog;
    for (auto _ : state) {
        std::string error;
        auto file = SceneFile::read(a.dir / "scenes" / "a.json", catalog, error);
        if (!file) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_ReadAndCheck2000)->Unit(benchmark::kMillisecond);

// One frame that reads, checks and builds the new scene and destroys the old one.
void switchBench(benchmark::State& state, bool background) {
    auto& a = assets();
    World world;
    auto& scenes = world.add(std::make_unique<SceneManager>(a.dir));
    scenes.loadScene("A");
    world.frame(1.0f / 60);
    // Scene A is already built, so the first request is for B. Flipping after each frame makes
    // every iteration ask for the other scene.
    bool toB = true;
    for (auto _ : state) {
        if (background)
            scenes.loadSceneAsync(toB ? "B" : "A");
        else
            scenes.loadScene(toB ? "B" : "A");
        world.frame(1.0f / 60);
        toB = !toB;
    }
    // Both scenes have 2000 objects, so this holds whichever came last. An empty world, or one
    // still holding the old scene beside the new, gives another count.
    if (world.objects().size() != 2000) state.SkipWithError("the scene did not switch");
}
void BM_LoadAndSwitch2000(benchmark::State& state) {
    switchBench(state, false);
}
void BM_BackgroundLoadAndSwitch2000(benchmark::State& state) {
    switchBench(state, true);
}
BENCHMARK(BM_LoadAndSwitch2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundLoadAndSwitch2000)->Unit(benchmark::kMillisecond);

// What every start pays before the first frame: the index of the shipped scenes' names.
void BM_IndexShippedScenes(benchmark::State& state) {
    for (auto _ : state) {
        // Made inside the loop, so each iteration indexes the folder anew; destroying the manager
        // is timed as well.
        SceneManager scenes(FL_BENCH_ASSETS);
        if (!scenes.hasScene("Game Play")) state.SkipWithError("no \"Game Play\" in the index");
        benchmark::DoNotOptimize(scenes);
    }
}
BENCHMARK(BM_IndexShippedScenes)->Unit(benchmark::kMicrosecond);

void BM_CheckScenesObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() /
                     ("fl-check-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    std::filesystem::create_directories(dir / "scenes");
    {
        // Streamed as text, which spares a JSON tree of up to 262144 objects. The enclosing block
        // closes the file before the checks read it.
        std::ofstream out(dir / "scenes" / "a.json");
        out << R"({"scene": "A", "objects": [)";
        for (int i = 0; i < n; ++i) {
            out << (i ? ",\n" : "") << R"({"id": "o)" << i << '"';
            // Each object hangs from the one before it until the chain holds kMaxNesting objects,
            // then the next one starts a new root. One more link would exceed the depth a file may
            // have.
            if (i % SceneFile::kMaxNesting != 0) out << R"(, "parent": "o)" << i - 1 << '"';
            out << R"(, "components": [{"type": "BenchSprite", "fields": {"fill": 0.5}}]})";
        }
        out << "]}";
    }
    assets(); // registers the classes
    World world;
    for (auto _ : state) {
        auto problems = checkScenes(dir);
        auto render = checkRenderData(dir);
        if (!problems.empty()) state.SkipWithError(problems[0].c_str());
        benchmark::DoNotOptimize(render);
    }
    // Gives the fit its N for this run: 4096, 16384, 65536 or 262144 objects.
    state.SetComplexityN(n);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CheckScenesObjects)
    ->RangeMultiplier(4)
    ->Range(4096, 262144)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
