// The second network's adapter: start-up, its two full-screen formats, the fallback to the main
// network's rewarded ad and the reward.
#include "AdsFixture.h"

namespace fl::adstest {
namespace {

using Lines = std::vector<std::string>;

// Exercises the second network's adapter against simulated networks. A test adjusts Options, calls
// startNetworks(), triggers a show through the facade and steps time until the screen is free,
// then checks the controller's flags, the stored reward and the log. Options must be set before
// startNetworks(), and mark() is taken just before the part under test so that earlier lines are
// not counted. Tests that expect a payment call rewardRequested() before showing the video.
class Adapter : public AdsFixture {
  public:
    void rewardRequested() {
        prefs->setString("R", "Single");
        prefs->setInt("TotalEarning", 0);
    }
};

TEST_F(Adapter, StartsTheSdkWithTheKeyAndLoadsBothFormats) {
    struct Case {
        const char* name;
        std::optional<std::string> appKey;
        std::string initialisedWith;
        bool complains;
    };
    // The key is optional because an unset key is handled differently from one that is set: only
    // the unset key is replaced and reported as an error.
    const Case cases[] = {
        {"the scene's key", "abcd1234", "abcd1234", false},
        {"unset: the fallback test key", std::nullopt, "feedc0de", true},
        {"empty: passed on as it is", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.appKey = c.appKey;
        // All cases log into the same place, so each needs its own starting point; otherwise the
        // second case's error line would also count for the third.
        const size_t from = mark();
        startNetworks(o);
        ASSERT_TRUE(second->appKey());
        EXPECT_EQ(*second->appKey(), c.initialisedWith);
        EXPECT_EQ(loggedSince(from, "error: Please Add Appkey of IronSource. Now Test Ads Will "
                                    "Work for IronSource."),
                  c.complains);
        // Both requests go out in every case, exactly once. Whether they are filled depends on the
        // key the SDK was started with.
        EXPECT_EQ(countSince(from, "Loading Iron Source Intersitial Ad"), 1u);
        EXPECT_EQ(countSince(from, "ad: second-network rewarded-video requested"), 1u);
        EXPECT_EQ(second->isInterstitialReady(), !c.initialisedWith.empty());
        EXPECT_EQ(second->isRewardedVideoAvailable(), !c.initialisedWith.empty());
    }
}

TEST_F(Adapter, ARewardedVideoPaysOnceAndTheNextOneLoads) {
    startNetworks();
    // Comes before the show, because the payment works from these stored values: the kind of
    // reward and a total that starts at zero.
    rewardRequested();
    facade->ShowRewardedVideo();
    EXPECT_TRUE(controller->ShowingAd);
    EXPECT_EQ(onScreen(), "second rewarded-video");
    const size_t from = mark();
    ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
    // The payment is checked two steps after the ad has left the screen, not in the very step that
    // closes it.
    step(2);
    EXPECT_EQ(rewardsGiven(), 1);
    // The list is in log order, so the reward event has to come before the request for the next
    // video, and each may occur only once.
    EXPECT_EQ(linesStarting(from, {"ISAds RewardedVideoAdRewardedEvent",
                                   "ad: second-network rewarded-video requested"}),
              (Lines{"ISAds RewardedVideoAdRewardedEvent | placement: DefaultRewardedVideo, "
                     "reward: coins 1",
                     "ad: second-network rewarded-video requested"}));
    // Nothing about the second network goes to analytics.
    EXPECT_TRUE(adEvents().empty());
}

TEST_F(Adapter, ARewardWithoutDispatcherPaysNothingButLoadsTheNextVideo) {
    Options o;
    // Without the dispatcher nobody receives the reward. Loading the next video must not depend on
    // it, and its absence must not be logged as an error.
    o.dispatcher = false;
    startNetworks(o);
    rewardRequested();
    facade->ShowRewardedVideo();
    const size_t from = mark();
    ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
    step(2);
    // rewardRequested() does not write this counter, so the 1 was set by the code under test.
    EXPECT_EQ(prefs->getInt("FreeCash"), 1); // still raised: nobody paid
    EXPECT_TRUE(loggedSince(from, "ad: second-network rewarded-video requested"));
    EXPECT_FALSE(errorsSince(from));
}

TEST_F(Adapter, WithoutAVideoTheMainNetworksRewardedAdStandsIn) {
    struct Case {
        const char* name;
        bool mainHolds;
        std::string shown;
    };
    const Case cases[] = {
        {"the main network holds one: it is shown", true, "main rewarded main-rewarded-1"},
        {"neither has one: nothing is shown", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        // A fill of 0 leaves the request without an ad, so the network starts up normally but has
        // nothing to show.
        o.config = withFormat(baseConfig(), "second", "rewarded-video", {{"fill", 0}});
        // Builds on o.config rather than on baseConfig(), so the second network's empty format is
        // kept and both changes apply together.
        if (!c.mainHolds) o.config = withFormat(o.config, "main", "rewarded", {{"fill", 0}});
        startNetworks(o);
        rewardRequested();
        const size_t from = mark();
        facade->ShowRewardedVideo();
        EXPECT_EQ(onScreen(), c.shown);
        // Asking in vain also sends a new request, so a later attempt can find a video.
        EXPECT_EQ(countSince(from, "ad: second-network rewarded-video requested"), 1u);
        EXPECT_TRUE(controller->ShowingAd); // raised whatever the answer
        if (!c.mainHolds) {
            // The main network's empty first slot sends the request on to the second slot. Nothing
            // is on screen in this case, so there is nothing to close or pay.
            EXPECT_TRUE(loggedSince(from, "Requesting Admob Rewarded ad2."));
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
        step(2);
        EXPECT_EQ(rewardsGiven(), 1); // through the main network's paid event
    }
}

TEST_F(Adapter, AVideoThatFailsToShowHandsOverToTheMainNetwork) {
    struct Case {
        const char* name;
        bool mainHolds;
        bool showingAfter;
        std::string shown;
    };
    const Case cases[] = {
        {"the main network's ad is shown and raises the flag again", true, true,
         "main rewarded main-rewarded-1"},
        {"the flag stays down when the main network has none", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        // Unlike an unfilled request, the video here loads and counts as available; the error only
        // appears when it is shown.
        o.config = withFormat(baseConfig(), "second", "rewarded-video",
                              {{"showError", "Video broken."}, {"showErrorCode", 520}});
        if (!c.mainHolds) o.config = withFormat(o.config, "main", "rewarded", {{"fill", 0}});
        startNetworks(o);
        const size_t from = mark();
        facade->ShowRewardedVideo();
        // The flag goes up with the call, before the failure is known. The steps that follow
        // deliver the failure, which lowers it, and only a main-network ad raises it again.
        EXPECT_TRUE(controller->ShowingAd);
        step(2);
        EXPECT_TRUE(loggedSince(
            from, "ISAds RewardedVideoAdShowFailedEvent | code 520, description Video broken."));
        EXPECT_EQ(controller->ShowingAd, c.showingAfter);
        EXPECT_EQ(onScreen(), c.shown);
    }
}

TEST_F(Adapter, AClosedInterstitialClearsTheFlagsAndLoadsTheNext) {
    startNetworks();
    controller->CallAd = true; // as a main-network show that found nothing would leave it
    facade->Show_IronSource_Interstitial();
    EXPECT_EQ(onScreen(), "second interstitial");
    EXPECT_TRUE(controller->ShowingAd);
    const size_t from = mark();
    ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
    const double closed = now();
    // CallAd is cleared as soon as the ad closes, whereas ShowingAd follows later.
    EXPECT_FALSE(controller->CallAd);
    EXPECT_EQ(countSince(from, "Loading Iron Source Intersitial Ad"), 1u);
    // The flag must still be up 0.75 s after closing and down at 1.0 s. The delay covers the app's
    // return to the foreground, which would otherwise bring up an app-open ad.
    runUntil([&] { return now() >= closed + 0.75; });
    EXPECT_TRUE(controller->ShowingAd);
    runUntil([&] { return now() >= closed + 1.0; });
    EXPECT_FALSE(controller->ShowingAd);
    run(1);
    EXPECT_TRUE(second->isInterstitialReady());
}

TEST_F(Adapter, AnInterstitialThatIsNotReadyIsLoadedInstead) {
    Options o;
    o.config = withFormat(baseConfig(), "second", "interstitial", {{"fill", 0}});
    startNetworks(o);
    const size_t from = mark();
    facade->Show_IronSource_Interstitial();
    EXPECT_EQ(onScreen(), "");
    // Differs from the rewarded video, whose flag is raised whether or not there is anything to
    // show.
    EXPECT_FALSE(controller->ShowingAd);
    EXPECT_EQ(linesSince(from),
              (Lines{"ISAds: no interstitial ready", "Loading Iron Source Intersitial Ad",
                     "ad: second-network interstitial requested"}));
}

// The SDK keeps every subscription, so enabling the adapter again must not add its handlers a
// second time: each event is still handled once.
TEST_F(Adapter, EnablingAgainDoesNotHandleEventsTwice) {
    startNetworks();
    adapter->setEnabled(false);
    adapter->setEnabled(true);
    // With the subscription made at start-up, this second round would bring the count to three if
    // each enabling added a handler; it must stay at one.
    adapter->setEnabled(false);
    adapter->setEnabled(true);
    EXPECT_EQ(second->events.interstitial.closed.handlerCount(), 1u);
    EXPECT_EQ(second->events.rewardedVideo.rewarded.handlerCount(), 1u);
    facade->Show_IronSource_Interstitial();
    const size_t from = mark();
    ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
    // A doubled closing handler would show here as two load requests for a single closed ad.
    EXPECT_EQ(countSince(from, "Loading Iron Source Intersitial Ad"), 1u);
    EXPECT_EQ(countSince(from, "ISAds InterstitialAdClosedEvent"), 1u);
}

TEST_F(Adapter, FlagUpdatesNeedTheController) {
    startNetworks();
    GoogleAdMobController::Instance.reset();
    const size_t from = mark();
    // Called through the world, so the failure ends up as an error in the log, where the next
    // check looks for it.
    world->callOp(*adapter, "ShowRewardedVideo");
    EXPECT_TRUE(errorsSince(from));
    EXPECT_EQ(onScreen(), ""); // the flag comes before the show
}

TEST_F(Adapter, PauseIsPassedOnToTheSdk) {
    startNetworks();
    adapter->onAppPause(true);
    EXPECT_TRUE(second->appPaused());
    adapter->onAppPause(false);
    EXPECT_FALSE(second->appPaused());
    // A full-screen ad pauses the app through the world as it takes the screen.
    facade->Show_IronSource_Interstitial();
    step(2);
    EXPECT_TRUE(second->appPaused());
    ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
    // The resume reaches the SDK by the step after the screen has become free, so one more step is
    // taken before looking.
    step();
    EXPECT_FALSE(second->appPaused());
}

} // namespace
} // namespace fl::adstest
