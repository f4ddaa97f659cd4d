// The remote configuration and its cache. The input is the service's answer (the data folder's
// remote-config.json); with "\n@@CACHE@@\n" in it the part after is the cache, and the service
// is unreachable when the answer part is empty. A fetch is answered and every key read.
#include "fuzz/FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/remoteconfig/RemoteConfigClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fl::fuzz::quiet();
    static const auto dataDir = fl::fuzz::freshDir("remote-data");
    bool withCache = false;
    auto [answer, cache] = fl::fuzz::split(fl::fuzz::text(data, size), "\n@@CACHE@@\n", &withCache);
    std::error_code ec;
    std::filesystem::remove(dataDir / "remote-config-cache.json", ec);
    if (withCache) fl::fuzz::writeFile(dataDir / "remote-config-cache.json", cache);
    fl::fuzz::writeFile(dataDir / "remote-config.json", answer);
    fl::RemoteConfigSettings s;
    s.assetsDir = fl::fuzz::assets();
    s.dataDir = dataDir;
    s.serviceReachable = !answer.empty();
    s.latency = 0;
    fl::World world;
    auto& client = world.add(std::make_unique<fl::RemoteConfigClient>(s));
    int answers = 0;
    client.subscribeFetchCompleted([&](const fl::ConfigResponse&) { ++answers; });
    client.fetch({}, {});
    world.frame(1.0f / 60);
    if (answers != 1) __builtin_trap();
    for (const char* key : {"adsTimer", "AdsTimer", "", "interstitialDelay"}) {
        volatile float f = client.getFloat(key, 1);
        (void)f;
    }
    // A second fetch reads the cache the first one wrote.
    s.serviceReachable = false;
    fl::World again;
    auto& second = again.add(std::make_unique<fl::RemoteConfigClient>(s));
    second.fetch({}, {});
    again.frame(1.0f / 60);
    volatile float f = second.getFloat("adsTimer", 1);
    (void)f;
    return 0;
}
