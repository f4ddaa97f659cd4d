#pragma once
#include "ads/AdsTypes.h"
#include "ads/GoogleAdMobController.h"
#include "ads/ISAds.h"
#include "ads/RemoteValues.h"
#include "ads/RewardDispatch.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/LocalClock.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/analyticssvc/AnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "tests/support/FrameTime.h"
#include "tests/support/Json.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace fl::adstest {

using nlohmann::json;

using test::kExactDt;

// Every main unit of the tests, named as in the scene data below.
inline std::string mainId(const std::string& kind, int n) {
    return "main-" + kind + "-" + std::to_string(n);
}

// How the sandboxes behave unless a test says otherwise: everything fills quickly, shown ads
// close after 2 s.
inline json baseConfig() {
    return {{"main",
             {{"initLatency", 0},
              {"units",
               {{"*",
                 {{"fill", 1},
                  {"latency", 0.25},
                  {"closeAfter", 2},
                  {"paid", {{"currency", "USD"}, {"micros", 1200}}}}}}},
              {"formats",
               {{"rewarded", {{"reward", {{"type", "Reward"}, {"amount", 1}}}}},
                {"banner", {{"latency", 0.25}}}}}}},
            {"second",
             {{"initLatency", 0},
              {"pluginVersion", "test-1"},
              {"units", {{"*", {{"fill", 1}, {"latency", 0.25}, {"closeAfter", 2}}}}}}}};
}

// Sets one unit's settings in a config: config["main"]["units"][unit] = settings.
inline json withUnit(json config, const std::string& network, const std::string& unit,
                     const json& settings) {
    config[network]["units"][unit].update(settings);
    return config;
}
inline json withFormat(json config, const std::string& network, const std::string& format,
                       const json& settings) {
    config[network]["formats"][format].update(settings);
    return config;
}

struct Options {
    json config = baseConfig();
    bool serviceReachable = true;
    std::optional<std::string> service = "{\"adsTimer\": 35}"; // remote-config.json; none: absent
    std::optional<std::string> cache;                          // remote-config-cache.json
    double remoteLatency = 0.25;
    std::optional<std::string> appKey = "abcd1234";
    bool dispatcher = true; // a reward receiver on the persistent object (addReceiver)
};

// Stands in for the game's reward dispatcher: counts the rewards the networks hand over.
class RewardCounter : public RewardReceiver {
  public:
    int given = 0;
    void onCreate() override { current = this; }
    void GiveReward() override { ++given; }
};

// The persistent ad object of the game on a world with both sandboxes, the remote
// configuration client, the analytics recorder and an in-memory store.
class AdsFixture : public ::testing::Test {
  public:
    AdsFixture() {
        registerAdsTypes();
        Log::setQuiet(true);
        Log::clear();
        LocalClock::useDeviceClock();
    }
    ~AdsFixture() override {
        world.reset();           // the networks stop before what their handlers use goes
        MainThread::runPosted(); // what the network handed over for a world that is gone
        LocalClock::useDeviceClock();
    }

    void start(Options o = {}) {
        world.reset();
        rewards = nullptr;
        MainThread::runPosted();
        std::filesystem::create_directories(tmp / "assets" / "config");
        std::filesystem::create_directories(tmp / "data");
        if (o.service)
            std::ofstream(tmp / "assets" / "config" / "remote-config.json") << *o.service;
        if (o.cache) std::ofstream(tmp / "data" / "remote-config-cache.json") << *o.cache;

        world = std::make_unique<World>();
        World& w = *world;
        w.provide<PrefStore>(prefs.get());
        screen = std::make_shared<AdScreen>();
        const AdNetworkConfig config = AdNetworkConfig::fromText(o.config.dump(), "test");
        second = &w.add(std::make_unique<SecondAdNetwork>(screen, config, 7));
        main = &w.add(std::make_unique<MainAdNetwork>(screen, config, 7));
        RemoteConfigSettings rs;
        rs.assetsDir = tmp / "assets";
        rs.dataDir = tmp / "data";
        rs.serviceReachable = o.serviceReachable;
        rs.latency = o.remoteLatency;
        remote = &w.add(std::make_unique<RemoteConfigClient>(rs));
        analytics = &w.add(std::make_unique<AnalyticsService>(tmp / "data"));
        screen->subscribeFocus([&w](bool focus) { w.dispatchAppPause(!focus); });

        w.beginBatch();
        SceneObject& ads = w.createObject("Ads");
        facade = &ads.add<RemoteValues>();
        controller = &ads.add<GoogleAdMobController>();
        adapter = &ads.add<ISAds>();
        if (o.dispatcher) addReceiver(ads);
        facade->AdmobManager = controller;
        facade->ISManager = adapter;
        GoogleAdMobController& c = *controller;
        c.Admob_Banner_Ids = {mainId("banner", 1), mainId("banner", 2), mainId("banner", 3)};
        c.Admob_SquareBanner_Ids = {mainId("square", 1), mainId("square", 2)};
        c.Admob_Interstitial_Id = mainId("interstitial", 1);
        c.Admob_Interstitial_Id2 = mainId("interstitial", 2);
        c.Admob_Interstitial_Id3 = mainId("interstitial", 3);
        c.Admob_Image_InterstitialId = mainId("image", 1);
        c.Admob_Image_InterstitialId2 = mainId("image", 2);
        c.Admob_Image_InterstitialId3 = mainId("image", 3);
        c.Admob_Rewarded_Id = mainId("rewarded", 1);
        c.Admob_Rewarded_Id2 = mainId("rewarded", 2);
        c.Admob_Rewarded_Id3 = mainId("rewarded", 3);
        c.Admob_RewardedInterstitial_Id = mainId("rewinter", 1);
        c.Admob_RewardedInterstitial_Id2 = mainId("rewinter", 2);
        c.Admob_RewardedInterstitial_Id3 = mainId("rewinter", 3);
        c.Admob_AppOpen_Id = "main-app-open";
        c.requestKeyword = "test-keyword";
        c.testDeviceId = "0123456789ABCDEF0123456789ABCDEF";
        adapter->appKey = o.appKey;
        adapter->fallbackAppKey = "feedc0de";
        controller->setEnabled(false);
        adapter->setEnabled(false);
        w.endBatch();
    }

    // Starts and lets the remote answer arrive, the networks start and the first loads finish,
    // along their whole chains.
    // The ad code pays through whatever registered as the receiver; the game's own one is
    // tested with the screens.
    virtual void addReceiver(SceneObject& ads) { rewards = &ads.add<RewardCounter>(); }
    // How many rewards the receiver was handed (0 without one).
    int rewardsGiven() const { return rewards ? rewards->given : 0; }

    void startNetworks(Options o = {}) {
        start(std::move(o));
        run(3);
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->frame(kExactDt);
    }
    void run(double seconds) { step(static_cast<int>(seconds / kExactDt + 0.5)); }
    // Steps until `done` holds (at most `limit` seconds); false when it never did.
    template <class F> bool runUntil(F done, double limit = 20) {
        for (int i = 0; i < static_cast<int>(limit / kExactDt) && !done(); ++i) step();
        return done();
    }
    double now() const { return world->time().unscaledTime; }

    // The log from here on.
    size_t mark() const { return Log::lines().size(); }
    std::vector<std::string> linesSince(size_t from) const {
        auto all = Log::lines();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
    size_t countSince(size_t from, const std::string& line) const {
        auto l = linesSince(from);
        return static_cast<size_t>(std::count(l.begin(), l.end(), line));
    }
    bool loggedSince(size_t from, const std::string& line) const {
        return countSince(from, line) > 0;
    }
    // Lines from `from` on that start with one of the prefixes, in order.
    std::vector<std::string> linesStarting(size_t from,
                                           const std::vector<std::string>& prefixes) const {
        std::vector<std::string> out;
        for (auto& l : linesSince(from))
            for (auto& p : prefixes)
                if (l.rfind(p, 0) == 0) {
                    out.push_back(l);
                    break;
                }
        return out;
    }
    bool errorsSince(size_t from) const {
        for (auto& l : linesSince(from))
            if (l.rfind("error:", 0) == 0) return true;
        return false;
    }

    // Ad events recorded so far, as "Action/Type/placement".
    std::vector<std::string> adEvents() const {
        std::vector<std::string> out;
        for (auto& e : test::parsed(analytics->recentEvents()))
            if (e["kind"] == "ad") {
                EXPECT_EQ(e["adSdkName"], "admob");
                out.push_back(e["action"].get<std::string>() + "/" +
                              e["adType"].get<std::string>() + "/" +
                              e["placement"].get<std::string>());
            }
        return out;
    }

    // What is on the phone's screen: "network format unit", or "".
    std::string onScreen() const {
        auto ad = screen->shownAd();
        return ad ? ad->network + " " + ad->format + (ad->unitId.empty() ? "" : " " + ad->unitId)
                  : "";
    }

    test::TempDir tmp{"ads"};
    std::unique_ptr<PrefStore> prefs = PrefStore::inMemory();
    RewardCounter* rewards = nullptr;
    std::unique_ptr<World> world;
    std::shared_ptr<AdScreen> screen;
    SecondAdNetwork* second = nullptr;
    MainAdNetwork* main = nullptr;
    RemoteConfigClient* remote = nullptr;
    AnalyticsService* analytics = nullptr;
    RemoteValues* facade = nullptr;
    GoogleAdMobController* controller = nullptr;
    ISAds* adapter = nullptr;
};

} // namespace fl::adstest
