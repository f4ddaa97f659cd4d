#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// A store in a fresh temporary folder, removed afterwards.
struct TempStore {
    fs::path dir;
    std::unique_ptr<fl::PrefStore> store;
    TempStore() {
        fl::Log::setQuiet(true);
        std::string tmpl = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        store = fl::PrefStore::open(dir / "prefs.db");
    }
    ~TempStore() {
        store.reset();
        fs::remove_all(dir);
    }
};

std::vector<std::string> keys(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("LevelStar" + std::to_string(i));
    return out;
}

// A busy frame: 30 changed keys (ints, floats, strings), then the end-of-frame flush.
void BM_FrameOf30WritesThenFlush(benchmark::State& state) {
    TempStore t;
    const auto names = keys(30);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 30; ++i) {
            if (i % 3 == 0)
                t.store->setInt(names[i], frame + i);
            else if (i % 3 == 1)
                t.store->setFloat(names[i], frame * 0.5f + i);
            else
                t.store->setString(names[i], "name " + std::to_string(frame));
        }
        t.store->flush();
    }
}
BENCHMARK(BM_FrameOf30WritesThenFlush)->Unit(benchmark::kMicrosecond);

// Most frames write nothing; their flush must cost next to nothing.
void BM_IdleFrameFlush(benchmark::State& state) {
    TempStore t;
    t.store->setInt("TotalEarning", 1);
    t.store->flush();
    for (auto _ : state) t.store->flush();
}
BENCHMARK(BM_IdleFrameFlush);

// The mission HUD reads the coin total every frame.
void BM_ReadInt(benchmark::State& state) {
    TempStore t;
    for (const auto& k : keys(60)) t.store->setInt(k, 1);
    t.store->setInt("TotalEarning", 1500);
    t.store->flush();
    const std::string key = "TotalEarning";
    for (auto _ : state) benchmark::DoNotOptimize(t.store->getInt(key));
}
BENCHMARK(BM_ReadInt);

// The game's start: a player's store of 60 keys opened (checked and loaded) and closed again.
void BM_OpenAndCloseAStore(benchmark::State& state) {
    TempStore t;
    for (const auto& k : keys(60)) t.store->setInt(k, 1);
    t.store.reset();
    const fs::path file = t.dir / "prefs.db";
    for (auto _ : state) benchmark::DoNotOptimize(fl::PrefStore::open(file)->getInt("LevelStar1"));
}
BENCHMARK(BM_OpenAndCloseAStore)->Unit(benchmark::kMicrosecond);

// The first start: no store yet, so a new one is made, opened and closed (the file removed
// again each time is part of the figure).
void BM_FirstStartMakesANewStore(benchmark::State& state) {
    TempStore t;
    t.store.reset();
    const fs::path file = t.dir / "prefs.db";
    for (auto _ : state) {
        fs::remove(file);
        benchmark::DoNotOptimize(fl::PrefStore::open(file)->saves());
    }
}
BENCHMARK(BM_FirstStartMakesANewStore)->Unit(benchmark::kMicrosecond);

} // namespace
