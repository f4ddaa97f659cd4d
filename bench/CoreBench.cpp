/*
 * Times the world's frame loop and event dispatch under loads that each stress one mechanism:
 * per-frame callbacks, pending delayed calls, sequences, fixed steps and zone events. Each
 * benchmark builds its scene through replaceScene and runs at least one frame before timing, so
 * first-frame work stays out of the figures.
 */
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

namespace {

// Does next to nothing, so the time measured is the engine's. describe() lists Noop by name, the
// name that invoke() is given below.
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
    // A million seconds ahead: at 1/60 s a frame that is 60 million frames, so none comes due
    // while timing.
    for (int i = 0; i < 10000; ++i) idle->invoke("Noop", 1e6f);
    world.frame(1 / 60.f);
    for (auto _ : state) world.frame(1 / 60.f);
}
BENCHMARK(PendingDelayedCalls10000);

struct Stepper : fl::Behaviour {
    int steps = 0;
    void onFixedStep() override { ++steps; }
    void onZoneEntered(fl::SceneObject&) override { ++steps; }
    fl::Sequence Loop() {
        // Never finishes, so every started sequence is still there to resume in each timed frame.
        for (;;) co_await fl::nextFrame();
    }
};

// A frame in which 1,000 sequences each resume once.
void RunningSequences1000(benchmark::State& state) {
    fl::World world;
    std::vector<Stepper*> all;
    world.replaceScene("bench", [&] {
        for (int i = 0; i < 1000; ++i)
            all.push_back(&world.createObject("o" + std::to_string(i)).add<Stepper>());
    });
    world.frame(1 / 60.f);
    for (Stepper* s : all) s->startSequence("loop", s->Loop());
    world.frame(1 / 60.f);
    for (auto _ : state) world.frame(1 / 60.f);
}
BENCHMARK(RunningSequences1000);

// A frame of five fixed steps over 1,000 behaviours.
void FixedSteps1000(benchmark::State& state) {
    fl::World world;
    world.replaceScene("bench", [&] {
        for (int i = 0; i < 1000; ++i) world.createObject("o" + std::to_string(i)).add<Stepper>();
    });
    world.frame(1 / 60.f);
    // The longer frame is what makes several fixed steps fall into one call.
    for (auto _ : state) world.frame(0.1f);
}
BENCHMARK(FixedSteps1000);

// 1,000 zone events delivered to an object with four behaviours.
void ZoneEvents1000(benchmark::State& state) {
    fl::World world;
    fl::SceneObject *self = nullptr, *other = nullptr;
    world.replaceScene("bench", [&] {
        self = &world.createObject("self");
        for (int i = 0; i < 4; ++i) self->add<Stepper>();
        other = &world.createObject("other");
    });
    world.frame(1 / 60.f);
    // One iteration is 1,000 events to four behaviours, so 4,000 handler calls; divide the time by
    // 1,000 for one event.
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) world.dispatchZoneEntered(*self, *other);
}
BENCHMARK(ZoneEvents1000);

} // namespace
