#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

namespace fl {
namespace {

// One callback's worth of mixing: 1024 stereo frames at 48 kHz from 22050 Hz clips. The budget
// is the callback period, 21 ms; this should take a tiny part of it.
void BM_MixCallback(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    std::vector<int16_t> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000);
    auto clip = std::make_shared<const AudioClip>("c", 22050, 1, std::move(samples));
    auto snap = std::make_shared<MixSnapshot>();
    for (int i = 0; i < voices; ++i) {
        MixVoice v;
        v.info.id = static_cast<uint64_t>(i + 1);
        v.info.gain = 0.2f;
        v.info.loop = true;
        v.clip = clip;
        snap->voices.push_back(v);
    }
    SdlAudioDevice device(48000, 2);
    device.submit(snap);
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        device.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixCallback)->Arg(1)->Arg(8)->Arg(32);

// The audio system's share of a frame with music and a few effects playing and nothing changing.
void BM_SteadyFrame(benchmark::State& state) {
    Log::setQuiet(true);
    World world;
    auto& audio = world.add(
        std::make_unique<AudioSystem>(AudioSettings{}, std::make_unique<NullAudioDevice>()));
    audio.clips().add(
        std::make_shared<const AudioClip>("loop", 22050, 1, std::vector<int16_t>(22050, 100)));
    for (int i = 0; i < 8; ++i) {
        std::string name = "speaker";
        name += std::to_string(i);
        auto& s = world.createObject(name).add<AudioSource>();
        s.clip = "loop";
        s.loop = true;
        s.output = i == 0 ? "music" : "sounds";
        s.play();
    }
    world.frame(1.0f / 60);
    for (auto _ : state) audio.endFrame(world);
}
BENCHMARK(BM_SteadyFrame);

} // namespace
} // namespace fl
