/*
 * Drives the second ad network through a simulated world and checks which events come out, in what
 * order, on which frame and on which thread. A test writes a JSON configuration, builds a
 * SecondWorld from it, calls the network, and advances time with step(). Handlers subscribed at
 * construction append notes to the world's seen list, which is then compared with the expected
 * notes. Where setup produces notes of its own, the test first saves the size of seen and compares
 * only what follows. A frame lasts 0.125 s, so the 0.25 s latencies used here come to two frames.
 */
#include "AdTestWorld.h"

#include <algorithm>

namespace fl {
namespace {
using adtest::AdWorld;
using adtest::Seen;
using nlohmann::json;
using Names = std::vector<std::string>;

// init 0.25 s; units load in 0.25 s and stay up 0.5 s when shown.
json secondUnits(json formats = json::object()) {
    // The "*" entry gives one latency and one display time to all units, while formats carries
    // settings for a single ad format, such as a fill rate, a reward or a longer closeAfter.
    // Calling without an argument leaves formats as an empty object.
    return {{"second",
             {{"initLatency", 0.25},
              {"units", {{"*", {{"latency", 0.25}, {"closeAfter", 0.5}}}}},
              {"formats", std::move(formats)}}}};
}

// A world with the second network present and its events turned into short text notes. The
// handlers capture this, so build it in place and don't copy or move it: a copied handler would
// still write to the original object.
struct SecondWorld : AdWorld {
    explicit SecondWorld(const json& config, uint64_t seed = 1, bool withMain = false)
        : AdWorld(config, seed, withMain, true) {
        auto& e = second->events;
        e.initializationCompleted.subscribe(noting("init"));
        e.interstitial.ready.subscribe(noting("ready"));
        e.interstitial.adReady.subscribe(
            [this](const SecondAdInfo& i) { note("ad ready " + i.adUnit); });
        e.interstitial.loadFailed.subscribe(
            [this](const AdError& x) { note("load failed: " + x.message); });
        e.interstitial.opened.subscribe(noting("opened"));
        e.interstitial.showSucceeded.subscribe(noting("show succeeded"));
        e.interstitial.showFailed.subscribe(
            [this](const AdError& x) { note("show failed: " + x.message); });
        e.interstitial.clicked.subscribe(noting("clicked"));
        e.interstitial.closed.subscribe(noting("closed"));
        // Availability is a single event carrying a bool, so a failed load and a video used up by
        // showing both read "unavailable". The notes for opened, closed and show failed are also
        // worded as for interstitials, so a test mixing both formats could not tell them apart.
        e.rewardedVideo.availabilityChanged.subscribe(
            [this](const bool& a) { note(a ? "available" : "unavailable"); });
        e.rewardedVideo.opened.subscribe(noting("opened"));
        e.rewardedVideo.started.subscribe(noting("started"));
        e.rewardedVideo.ended.subscribe(noting("ended"));
        e.rewardedVideo.rewarded.subscribe([this](const SecondAdPlacement& p) {
            note("rewarded " + p.placementName + " " + p.rewardName + " " +
                 std::to_string(p.rewardAmount));
        });
        e.rewardedVideo.showFailed.subscribe(
            [this](const AdError& x) { note("show failed: " + x.message); });
        e.rewardedVideo.closed.subscribe(noting("closed"));
        e.banner.loaded.subscribe(noting("banner loaded"));
        e.banner.loadFailed.subscribe(
            [this](const AdError& x) { note("banner failed: " + x.message); });
        e.impressionDataReady.subscribe(
            [this](const SecondImpressionData& d) { note("impression " + d.adUnit); });
    }
    // Events only: the screen's focus and the main network's app state are left out.
    Names events(size_t from = 0) const {
        // from is a position in seen, normally its size saved before the action under test. The
        // rfind call with position 0 is a prefix test: "app Background" is dropped, but a note
        // with "app " further in would stay.
        Names out;
        for (auto& n : names(from))
            if (n.find("focus") == std::string::npos && n.rfind("app ", 0) != 0) out.push_back(n);
        return out;
    }
};

TEST(SecondAdNetwork, LoadsAskedForBeforeInitialisationAreServedOnceItIsDoneOnTheMainLoop) {
    SecondWorld w(secondUnits());
    w.second->init("85460dcd");
    w.second->loadInterstitial();
    w.second->loadRewardedVideo();
    // Results are due by frame 4; the two extra frames would expose a repeated or late event,
    // since the whole list is compared.
    w.step(6);
    // init at 0.25 s (frame 2), then both loads 0.25 s later (frame 4).
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"init", 2, true},
                                         {"ready", 4, true},
                                         {"ad ready interstitial", 4, true},
                                         {"available", 4, true}}));
    EXPECT_TRUE(w.second->initialized());
    EXPECT_TRUE(w.second->isInterstitialReady());
    EXPECT_TRUE(w.second->isRewardedVideoAvailable());
    EXPECT_EQ(w.second->appKey(), std::optional<std::string>("85460dcd"));
}

TEST(SecondAdNetwork, LoadsFailWithoutASuccessfulInitialisation) {
    struct Case {
        const char* name;
        std::optional<std::string> appKey;
        std::string expect;
    };
    // An unset key means init is not called at all, which must give a different message from an
    // init that was called and failed. The rewarded load has no message to check, because its
    // failure shows only as "unavailable".
    const Case cases[] = {
        {"init never called", std::nullopt, "load failed: Load Fail - init was not called."},
        {"an empty app key", "", "load failed: Load Fail - init failed: the app key is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecondWorld w(secondUnits());
        if (c.appKey) w.second->init(*c.appKey);
        w.second->loadInterstitial();
        w.second->loadRewardedVideo();
        w.step(6);
        EXPECT_EQ(w.events(), (Names{c.expect, "unavailable"}));
        EXPECT_FALSE(w.second->initialized());
        // The key passed to init is kept even though initialization failed, so appKey() tells that
        // init was called, not that it worked.
        EXPECT_EQ(w.second->appKey(), c.appKey);
    }
}

TEST(SecondAdNetwork, AnInterstitialShowsOnceTakesTheFocusAndClosesAfterItsTime) {
    // The paid entry is what brings the impression note below. The tap test further down
    // configures none and expects no impression.
    SecondWorld w(
        secondUnits({{"interstitial", {{"paid", {{"currency", "USD"}, {"micros", 2500}}}}}}));
    w.second->init("k");
    w.second->loadInterstitial();
    w.step(4);
    ASSERT_TRUE(w.second->isInterstitialReady());
    const size_t from = w.seen.size();
    w.second->showInterstitial(); // after frame 4 (0.5 s): the close falls due at 1.0 s, frame 8
    // Showing takes effect within the call: the screen is occupied and the interstitial used up
    // before any frame runs. Only the events wait for the next step, so these checks must come
    // before it.
    EXPECT_TRUE(w.screen->fullScreenAdShowing());
    EXPECT_FALSE(w.second->isInterstitialReady());
    w.second->showInterstitial(); // nothing held any more
    w.step(4);
    EXPECT_EQ(std::vector<Seen>(w.seen.begin() + from, w.seen.end()),
              (std::vector<Seen>{{"opened", 5, true},
                                 {"show succeeded", 5, true},
                                 {"impression interstitial", 5, true},
                                 {"show failed: Show Fail - No interstitial to show.", 5, true},
                                 {"no focus", 5, true},
                                 {"closed", 8, true},
                                 {"focus", 8, true}}));
    EXPECT_FALSE(w.screen->fullScreenAdShowing());
    EXPECT_TRUE(Log::contains("ad: second-network interstitial shown"));
    EXPECT_TRUE(Log::contains("ad: second-network interstitial closed"));
}

TEST(SecondAdNetwork, ARewardedVideoEndsAndRewardsJustBeforeItCloses) {
    struct Case {
        const char* name;
        json rewardAfter;
        int closeBeforeFrame; // 0: closes by itself
        Names expect;
    };
    // Showing uses up the held video, so availability drops before the opened event arrives. All
    // three cases share this start and differ only in the tail.
    const Names opening = {"unavailable", "opened", "started"};
    auto with = [&](Names tail) {
        Names all = opening;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // The show happens at 0.5 s. A null rewardAfter puts the reward at the natural end, 1.0 s. In
    // the second case the reward is due at 0.875 s but the close comes after frame 5, at 0.625 s,
    // so none is given. In the third it is due at 0.625 s and the close comes at 0.75 s, so it is
    // earned.
    const Case cases[] = {
        {"watched to the end", nullptr, 0,
         with({"ended", "rewarded DefaultRewardedVideo Virtual Item 2", "closed"})},
        {"closed by the player before rewardAfter", 0.375, 6, with({"closed"})},
        {"rewardAfter reached, then closed by the player", 0.125, 7,
         with({"ended", "rewarded DefaultRewardedVideo Virtual Item 2", "closed"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecondWorld w(secondUnits({{"rewarded-video",
                                    {{"reward", {{"type", "Virtual Item"}, {"amount", 2}}},
                                     {"rewardAfter", c.rewardAfter}}}}));
        w.second->init("k");
        w.second->loadRewardedVideo();
        w.step(4);
        ASSERT_TRUE(w.second->isRewardedVideoAvailable());
        const size_t from = w.seen.size();
        w.second->showRewardedVideo();
        // f is the number of the frame that the coming step will run, so a close made here happens
        // between frames f - 1 and f. Running to frame 10 goes past the natural close at frame 8.
        for (int f = 5; f <= 10; ++f) {
            if (f == c.closeBeforeFrame) w.screen->closeShownAd();
            w.step();
        }
        EXPECT_EQ(w.events(from), c.expect);
        for (size_t i = from; i < w.seen.size(); ++i) EXPECT_TRUE(w.seen[i].onMain);
        EXPECT_FALSE(w.second->isRewardedVideoAvailable());
    }
}

TEST(SecondAdNetwork, ShowingWithNothingHeldFailsAndLeavesTheFocusAlone) {
    SecondWorld w(secondUnits());
    w.second->init("k");
    w.step(3);
    const size_t from = w.seen.size();
    w.second->showRewardedVideo();
    w.second->showInterstitial();
    w.step();
    // names() is used instead of events() because it keeps focus notes: a failed show that
    // disturbed the focus would add an entry and break the comparison.
    EXPECT_EQ(w.names(from), (Names{"show failed: Show Fail - No rewarded video to show.",
                                    "show failed: Show Fail - No interstitial to show."}));
    EXPECT_TRUE(w.screen->hasFocus());
}

TEST(SecondAdNetwork, ItsFullScreenAdsMoveTheMainNetworksAppStateToo) {
    SecondWorld w(secondUnits(), 1, /*withMain=*/true);
    w.second->init("k");
    w.second->loadInterstitial();
    w.step(4);
    const size_t from = w.seen.size();
    w.second->showInterstitial();
    w.step(4);
    std::vector<Seen> state;
    // The notes are picked out by hand because events() removes exactly these. Their frames, 5 and
    // 8, match the opening and closing of the interstitial.
    for (size_t i = from; i < w.seen.size(); ++i)
        if (w.seen[i].what.rfind("app ", 0) == 0) state.push_back(w.seen[i]);
    // The main network reports it on its own thread, like every one of its callbacks.
    EXPECT_EQ(state,
              (std::vector<Seen>{{"app Background", 5, false}, {"app Foreground", 8, false}}));
}

TEST(SecondAdNetwork, OneFullScreenAdAtATimeAcrossBothNetworks) {
    // With zero latencies, one step is enough to initialize and load on both networks. The main
    // network's closeAfter of 5 s equals 40 frames, so its ad is still up when the second network
    // tries to show.
    SecondWorld w(json{{"main", {{"units", {{"*", {{"latency", 0}, {"closeAfter", 5}}}}}}},
                       {"second", {{"initLatency", 0}, {"units", {{"*", {{"latency", 0}}}}}}}},
                  1, /*withMain=*/true);
    std::shared_ptr<InterstitialAd> mainAd;
    w.main->loadInterstitialAd("m", {}, [&](auto ad, auto) { mainAd = ad; });
    w.second->init("k");
    w.second->loadInterstitial();
    w.step();
    ASSERT_TRUE(mainAd);
    mainAd->show();
    const size_t from = w.seen.size();
    w.second->showInterstitial();
    w.step();
    // The message blames the occupied screen, not a missing interstitial, and the checks after it
    // confirm that the refused show did not replace the main network's ad.
    EXPECT_EQ(w.events(from),
              (Names{"show failed: Show Fail - Another full-screen ad is showing."}));
    ASSERT_TRUE(w.screen->shownAd());
    EXPECT_EQ(w.screen->shownAd()->network, "main");
}

TEST(SecondAdNetwork, APlayerTapIsAClickAndTheCloseControlClosesAtOnce) {
    // Ten seconds keeps the ad from closing by itself during the test. Shown after frame 4, it
    // would last until 10.5 s, frame 84, so the close seen at frame 7 can only come from
    // closeShownAd().
    SecondWorld w(secondUnits({{"interstitial", {{"closeAfter", 10}}}}));
    w.second->init("k");
    w.second->loadInterstitial();
    w.step(4);
    const size_t from = w.seen.size();
    w.second->showInterstitial();
    w.step();
    w.screen->clickShownAd();
    w.step();
    w.screen->closeShownAd();
    w.step();
    EXPECT_EQ(w.events(from), (Names{"opened", "show succeeded", "clicked", "closed"}));
    EXPECT_EQ(w.find("closed")->frame, 7u);
}

TEST(SecondAdNetwork, ABannerLoadsAndADestroyDropsAResultStillToCome) {
    struct Case {
        const char* name;
        bool destroyAtOnce;
        json banner;
        Names expect;
        bool visible;
    };
    const Case cases[] = {
        {"loads", false, json::object(), {"banner loaded"}, true},
        {"fails", false, {{"fill", 0}, {"error", "No Fill"}}, {"banner failed: No Fill"}, false},
        {"destroyed before the result", true, json::object(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecondWorld w(secondUnits({{"banner", c.banner}}));
        w.second->init("k");
        w.step(2);
        const size_t from = w.seen.size();
        w.second->loadBanner(SecondBannerSize::Banner, SecondBannerPosition::Bottom);
        if (c.destroyAtOnce) w.second->destroyBanner();
        // Loading starts after frame 2, so a result is due at frame 4 and three steps run past it.
        // In the destroyed case an empty list therefore means the pending result was dropped, not
        // that it had yet to arrive.
        w.step(3);
        EXPECT_EQ(w.events(from), c.expect);
        EXPECT_EQ(w.second->bannerVisible(), c.visible);
        // This also runs where no banner is up, after a failed load or an earlier destroy, so
        // destroyBanner() has to accept repeated calls. Visibility must drop at once, without a
        // step.
        w.second->destroyBanner();
        EXPECT_FALSE(w.second->bannerVisible());
    }
}

// None of these calls needs init or a passing frame: the version, the integration check and the
// pause flag are all read back immediately.
TEST(SecondAdNetwork, ReportsItsVersionItsIntegrationAndTheAppPause) {
    SecondWorld w(json{{"second", {{"pluginVersion", "9.9.9-test"}}}});
    EXPECT_EQ(w.second->pluginVersion(), "9.9.9-test");
    w.second->validateIntegration();
    EXPECT_TRUE(Log::contains("integration check"));
    w.second->setAppPaused(true);
    EXPECT_TRUE(w.second->appPaused());
    w.second->setAppPaused(false);
    EXPECT_FALSE(w.second->appPaused());
}

TEST(SecondAdNetwork, TheSameSeedRepeatsTheSameOutcomes) {
    auto run = [](uint64_t seed) {
        // Each run builds a fresh world, so the random sequence restarts from the seed and no ad
        // is carried over. A fill of 0.5 over 40 loads gives enough random outcomes for two seeds
        // to differ.
        SecondWorld w(secondUnits({{"interstitial", {{"fill", 0.5}, {"latency", 0}}}}), seed);
        w.second->init("k");
        w.step(3);
        for (int i = 0; i < 40; ++i) {
            w.second->loadInterstitial();
            w.step();
        }
        return w.events();
    };
    const Names a = run(3);
    EXPECT_EQ(a, run(3));
    EXPECT_NE(a, run(4));
    // Guards against a hollow pass: equal runs would prove little if every load filled or every
    // load failed, so both outcomes must occur.
    EXPECT_NE(std::find(a.begin(), a.end(), "ready"), a.end());
    EXPECT_NE(std::find(a.begin(), a.end(), "load failed: No fill."), a.end());
}

} // namespace
} // namespace fl
