// The ad networks' configuration. The input is the data folder's adnetworks.json over the
// shipped one; with "\n@@SHIPPED@@\n" in it, the part before is the shipped file and the part
// after the override. Every unit the game asks for is then read.
#include "fuzz/FuzzSupport.h"
#include "platform/adnetworks/AdNetworkConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fl::fuzz::quiet();
    static const auto assets = [] {
        auto dir = fl::fuzz::freshDir("ad-assets");
        std::error_code ec;
        std::filesystem::create_directories(dir / "config", ec);
        return dir;
    }();
    static const auto dataDir = fl::fuzz::freshDir("ad-data");
    // Read once: a copy per input would be one more call for a timer signal to interrupt.
    static const std::string shipped =
        fl::fuzz::readFile(fl::fuzz::assets() / "config" / "adnetworks.json");
    bool both = false;
    auto [first, second] = fl::fuzz::split(fl::fuzz::text(data, size), "\n@@SHIPPED@@\n", &both);
    if (both) {
        fl::fuzz::writeFile(assets / "config" / "adnetworks.json", first);
        fl::fuzz::writeFile(dataDir / "adnetworks.json", second);
    } else {
        fl::fuzz::writeFile(assets / "config" / "adnetworks.json", shipped);
        fl::fuzz::writeFile(dataDir / "adnetworks.json", first);
    }
    const auto config = fl::AdNetworkConfig::load(assets, dataDir);
    static const char* formats[] = {"interstitial", "rewarded", "rewardedInterstitial",
                                    "banner",       "appOpen",  "offerwall"};
    for (const char* network : {"main", "second"})
        for (const char* format : formats) {
            const auto u = config.unit(network, format, "ca-app-pub-3940256099942544/1033173712");
            volatile double x = u.fill + u.latency + u.closeAfter;
            (void)x;
        }
    volatile double l = config.initLatency("main") + config.initLatency("second");
    (void)l;
    (void)config.inspectorError();
    (void)config.pluginVersion();
    return 0;
}
