#include "platform/core/World.h"

#include <benchmark/benchmark.h>

namespace {

struct Idle : fl::Behaviour {
    int frames = 0;
    void onFrame() override { ++frames; }
    void Noop() {}
    static void describe(fl::Schema<Idle>& s) { s.op("Noop", &Idle::Noop); }
};

// A frame of an idle scene: 1,000 objects with one behaviour each.
void IdleFrame1000(benchmark::State& state) {
    fl::ClassRegistry::instance().add<Idle>("Idle");
    fl::World world;
    world.replaceScene("bench", [&] {
        for (int i = 0; i < 1000; ++i) world.createObject("o" + std::to_string(i)).add<Idle>();
    });
    world.frame(1 / 60.f);
    for (auto _ : state) world.frame(1 / 60.f);
}
BENCHMARK(IdleFrame1000);

// A frame with 10,000 delayed calls pending (none due).
void PendingDelayedCalls10000(benchmark::State& state) {
    fl::ClassRegistry::instance().add<Idle>("Idle");
    fl::World world;
    Idle* idle = nullptr;
    world.replaceScene("bench", [&] { idle = &world.createObject("o").add<Idle>(); });
    for (int i = 0; i < 10000; ++i) idle->invoke("Noop", 1e6f);
    world.frame(1 / 60.f);
    for (auto _ : state) world.frame(1 / 60.f);
}
BENCHMARK(PendingDelayedCalls10000);

} // namespace
