#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {
using namespace fl;

AdNetworkConfig quickUnits() {
    return AdNetworkConfig::fromText(R"({"main": {"units": {"*": {"latency": 0}}},
                                  "second": {"initLatency": 0, "units": {"*": {"latency": 0}}}})");
}

// What the main network costs a frame with nothing to deliver: the handshake with its thread.
void BM_MainNetworkIdleFrame(benchmark::State& state) {
    Log::setQuiet(true);
    MainThread::claim();
    MainAdNetwork net(std::make_shared<AdScreen>(), quickUnits(), 1);
    double t = 0;
    for (auto _ : state) net.advanceTo(t += 1.0 / 60);
}
BENCHMARK(BM_MainNetworkIdleFrame);

// A frame in which one load is requested and its result delivered on the network's thread.
void BM_MainNetworkFrameWithALoad(benchmark::State& state) {
    Log::setQuiet(true);
    MainThread::claim();
    MainAdNetwork net(std::make_shared<AdScreen>(), quickUnits(), 1);
    double t = 0;
    int results = 0;
    for (auto _ : state) {
        net.loadInterstitialAd("u", {}, [&](auto, auto) { ++results; });
        net.advanceTo(t += 1.0 / 60);
        Log::clear();
    }
    benchmark::DoNotOptimize(results);
}
BENCHMARK(BM_MainNetworkFrameWithALoad);

void BM_SecondNetworkIdleFrame(benchmark::State& state) {
    Log::setQuiet(true);
    MainThread::claim();
    SecondAdNetwork net(std::make_shared<AdScreen>(), quickUnits(), 1);
    double t = 0;
    for (auto _ : state) net.advanceTo(t += 1.0 / 60);
}
BENCHMARK(BM_SecondNetworkIdleFrame);

} // namespace
