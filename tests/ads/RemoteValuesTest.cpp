// The ad facade: remote settings, the timer interstitial, the rewarded video's flag and the
// forwarding operations.
#include "AdsFixture.h"

namespace fl::adstest {
namespace {

class Facade : public AdsFixture {
  protected:
    // Which network a timer interstitial went to, read from what each side logs when asked.
    std::string timerInterstitial() {
        const size_t from = mark();
        facade->Show_Timer_Interstitial();
        // Each side logs one of two lines when asked: that it has nothing ready, or that its ad is
        // shown. The network can therefore be told whether or not an ad was loaded.
        const bool toMain = !linesStarting(from, {"Admob Interstitial ad is not ready yet.",
                                                  "ad: interstitial main-interstitial"})
                                 .empty();
        const bool toSecond = !linesStarting(from, {"ISAds: no interstitial ready",
                                                    "ad: second-network interstitial"})
                                   .empty();
        // Equal flags mean that neither side or both sides were asked. Either is wrong, and the
        // text matches no expected name.
        return toMain == toSecond ? "both or none" : toMain ? "main" : "second";
    }
};

TEST_F(Facade, TheTimerInterstitialAlternatesByThePeriod) {
    struct Request {
        double at; // seconds after the period started (the answer arrived)
        const char* to;
    };
    struct Case {
        const char* name;
        std::string service;  // the remote answer
        double remoteLatency; // a long one: no answer during the test
        float timeScale;
        std::vector<Request> requests;
    };
    // A request sent to the second network restarts the period, while one sent to the main network
    // does not. With 35 s, the request at 36 goes to the second network and restarts the count. At
    // 60 only 24 s have passed, so the main one gets it, and at 72 it is 36 s, so the second one
    // does. Had the request at 60 restarted the count, 72 would still go to the main network.
    const Case cases[] = {
        {"before any answer every request goes to the main network",
         "{\"adsTimer\": 35}",
         500,
         1,
         {{10, "main"}, {40, "main"}, {45, "main"}}},
        {"a 35 s period: main, then second after the period, then main again",
         "{\"adsTimer\": 35}",
         0.25,
         1,
         {{10, "main"}, {40, "second"}, {45, "main"}}},
        {"the period stands still between its end and the next request",
         "{\"adsTimer\": 35}",
         0.25,
         1,
         {{36, "second"}, {60, "main"}, {72, "second"}}},
        {"time scale 0 stops the count",
         "{\"adsTimer\": 35}",
         0.25,
         0,
         {{10, "main"}, {40, "main"}, {80, "main"}}},
        {"a period of 0 ends on the first counted frame",
         "{\"adsTimer\": 0}",
         0.25,
         1,
         {{1, "second"}, {1, "main"}, {1.125, "second"}}},
        {"a negative period does the same",
         "{\"adsTimer\": -4}",
         0.25,
         1,
         {{2, "second"}, {2, "main"}, {2.125, "second"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.service = c.service;
        o.remoteLatency = c.remoteLatency;
        start(o);
        double started = 0;
        // With the long latency no answer arrives, so started stays 0 and the request times are
        // plain world times.
        if (c.remoteLatency < 100) {
            ASSERT_TRUE(runUntil([&] { return facade->timerStarted; }));
            started = now();
        }
        // Set after the answer has arrived, so a scale of 0 stops a count that has already been
        // started.
        world->setTimeScale(c.timeScale);
        for (const Request& r : c.requests) {
            SCOPED_TRACE(r.at);
            // The small tolerance keeps rounding in the summed frame times from moving a request
            // to the next frame. In the zero-period case one frame changes the result: 1 and 1.125
            // are neighbouring frames.
            ASSERT_TRUE(runUntil([&] { return now() + 1e-9 >= started + r.at; }, 200));
            EXPECT_EQ(timerInterstitial(), r.to);
        }
    }
}

TEST_F(Facade, TheAnswerEnablesTheAdComponentsByItsOrigin) {
    struct Case {
        const char* name;
        bool reachable;
        // Unset means that this source has nothing to give. With both unset and the service
        // unreachable, the default values apply.
        std::optional<std::string> service, cache;
        bool enabled;
        float period;
    };
    const Case cases[] = {
        {"fetched values set the period", true, "{\"adsTimer\": 12.5}", std::nullopt, true, 12.5f},
        {"fetched values without the key give 35 s", true, "{}", std::nullopt, true, 35},
        {"default values (unreachable, no cache) give 35 s", false, std::nullopt, std::nullopt,
         true, 35},
        {"cached values change nothing", false, std::nullopt, "{\"adsTimer\": 9}", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.serviceReachable = c.reachable;
        o.service = c.service;
        o.cache = c.cache;
        // Files left by an earlier case could supply values to this one and change the origin of
        // its answer.
        std::filesystem::remove(tmp / "data" / "remote-config-cache.json");
        std::filesystem::remove(tmp / "assets" / "config" / "remote-config.json");
        const size_t from = mark();
        start(o);
        EXPECT_TRUE(loggedSince(from, "Fetched Settings")); // when the fetch starts
        // The fetch is only logged above. Its answer needs this time to arrive before the
        // components are looked at.
        run(1.5);
        EXPECT_EQ(controller->enabled(), c.enabled);
        EXPECT_EQ(adapter->enabled(), c.enabled);
        // Only the cached answer leaves the timer stopped and the period at 0, although the cache
        // holds 9.
        EXPECT_EQ(facade->timerStarted, c.enabled);
        EXPECT_FLOAT_EQ(facade->timeToComplete, c.period);
        // Enabling is what starts the networks.
        EXPECT_EQ(second->appKey().has_value(), c.enabled);
        EXPECT_EQ(controller->started(), c.enabled);
    }
}

TEST_F(Facade, FirstInstanceStaysAndEveryInstancePersists) {
    start();
    EXPECT_EQ(RemoteValues::Instance.tryGet(), facade);
    EXPECT_TRUE(facade->object().persistent());
    // The first facade has already logged its own fetch, so the mark comes before the second one
    // is created.
    const size_t from = mark();
    SceneObject& other = world->createObject("Ads 2");
    auto& late = other.add<RemoteValues>();
    // The later instance does not take over the shared reference, yet its object is made
    // persistent too.
    EXPECT_EQ(RemoteValues::Instance.tryGet(), facade);
    EXPECT_TRUE(other.persistent());
    EXPECT_TRUE(loggedSince(from, "Fetched Settings")); // it fetches again
    EXPECT_NE(&late, facade);
}

TEST_F(Facade, AnInactiveFacadeFetchesNothing) {
    start();
    const size_t from = mark();
    // The call below is made directly, so it is the facade itself that has to notice that its
    // object is inactive.
    facade->object().setActive(false);
    facade->FetchRemoteConfiguration();
    EXPECT_FALSE(loggedSince(from, "Fetched Settings"));
}

TEST_F(Facade, RewardedVideoRaisesFreeCashFirstEvenWithoutAnyVideo) {
    Options o;
    // Both networks are left without a rewarded ad, so no payment can take FreeCash back to 0
    // before it is read.
    o.config = withFormat(baseConfig(), "second", "rewarded-video", {{"fill", 0}});
    o.config = withFormat(o.config, "main", "rewarded", {{"fill", 0}});
    o.dispatcher = false;
    startNetworks(o);
    prefs->setInt("FreeCash", 0);
    facade->ShowRewardedVideo();
    run(3);
    EXPECT_EQ(prefs->getInt("FreeCash"), 1);
    EXPECT_EQ(onScreen(), "");

    // Without an adapter the call fails after the flag was written.
    prefs->setInt("FreeCash", 0);
    facade->ISManager = nullptr;
    const size_t from = mark();
    world->callOp(*facade, "ShowRewardedVideo");
    EXPECT_EQ(prefs->getInt("FreeCash"), 1);
    EXPECT_TRUE(errorsSince(from));
}

TEST_F(Facade, HidingWithoutAViewDoesNothing) {
    startNetworks();
    const size_t from = mark();
    facade->HideBanner();
    facade->HideLoadingAd();
    EXPECT_FALSE(errorsSince(from));
    // Hiding must not create a view in order to hide it.
    EXPECT_EQ(controller->bannerView, nullptr);
    EXPECT_EQ(controller->SquarebannerView, nullptr);
}

TEST_F(Facade, HidingDestroysTheViewOnceAndKeepsTheReference) {
    startNetworks();
    facade->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
    facade->ShowLoadingAd();
    run(1);
    ASSERT_EQ(main->banners().size(), 2u);
    // Copies taken before hiding, to compare with the controller's references and to ask for the
    // destroyed state afterwards.
    auto banner = controller->bannerView;
    auto square = controller->SquarebannerView;
    // The second pass hides views that are already destroyed, which must do no harm.
    for (int i = 0; i < 2; ++i) {
        facade->HideBanner();
        facade->HideLoadingAd();
    }
    // The controller keeps pointing at the destroyed views, so a reference that is not null does
    // not mean that a banner is on screen.
    EXPECT_EQ(controller->bannerView, banner);
    EXPECT_EQ(controller->SquarebannerView, square);
    EXPECT_TRUE(banner->destroyed());
    EXPECT_TRUE(square->destroyed());
    EXPECT_TRUE(main->banners().empty());
}

TEST_F(Facade, ForwardingNeedsBothReferences) {
    startNetworks();
    struct Case {
        const char* op;
        // Tells which missing reference the error has to name: the controller, or for the second
        // network's interstitial something else.
        bool needsController;
    };
    const Case cases[] = {
        {"Show_Admob_Interstital", true},
        {"Show_Admob_Image_Interstital", true},
        {"ShowBannerTop", true},
        {"HideBanner", true},
        {"ShowLoadingAd", true},
        {"HideLoadingAd", true},
        {"ShowOpenAd", true},
        {"Show_IronSource_Interstitial", false},
    };
    facade->AdmobManager = nullptr;
    facade->ISManager = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const size_t from = mark();
        // The call returns true although the operation fails, so the failure has to be read from
        // the log.
        ASSERT_TRUE(world->callOp(*facade, c.op));
        const auto errors = linesStarting(from, {"error: RemoteValues." + std::string(c.op)});
        EXPECT_EQ(errors.size(), 1u);
        // The count above is an expectation and does not stop the test, so the list may be empty
        // here and must be tested before its first line is read.
        const bool namesController =
            !errors.empty() && errors[0].find("GoogleAdMobController") != std::string::npos;
        EXPECT_EQ(namesController, c.needsController) << (errors.empty() ? "" : errors[0]);
    }
}

TEST_F(Facade, ResetAndStartTimer) {
    Options o;
    o.service = "{\"adsTimer\": 1}";
    startNetworks(o);
    // Start-up runs past the 1 s period, which hands the next timer interstitial to the second
    // network.
    ASSERT_FALSE(facade->admobPriority); // the 1 s period ended
    facade->ResetTimer();
    EXPECT_TRUE(facade->admobPriority);
    EXPECT_EQ(facade->currentTime, 0);
    // With the timer stopped, frames add nothing to the time. Resetting alone does not stop it,
    // hence the flag is cleared by hand.
    facade->timerStarted = false;
    step(4);
    EXPECT_EQ(facade->currentTime, 0);
    facade->StartTimer();
    step(4);
    // Four steps of 0.125 s make 0.5 s, still inside the 1 s period.
    EXPECT_FLOAT_EQ(facade->currentTime, 0.5f);
}

} // namespace
} // namespace fl::adstest
