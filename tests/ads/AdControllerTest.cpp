// The main network's controller: start-up, the shared flags and the app-open ad.
#include "AdsFixture.h"

#include <chrono>

namespace fl::adstest {
namespace {

using namespace std::chrono_literals;

// Adds to the fixture what the app-open tests share: a round trip through the background, a filter
// for the log lines that trace the decision on return, and fixed times of day. Tests that loop
// over cases call startNetworks() in each round, which rebuilds the world, so no ad or flag
// carries over from one case to the next.
class Controller : public AdsFixture {
  protected:
    // The player leaves the app and comes back; the reaction is posted, so give it frames.
    void leaveAndReturn() {
        // The two frames in between let the background change be handled by itself; both states
        // then reach the log, Background first.
        screen->setBackgrounded(true);
        step(2);
        screen->setBackgrounded(false);
        step(3);
    }
    // Keeps the lines the controller writes when the app state changes, in log order. Tests
    // compare the whole vector, so an extra or repeated line fails them as surely as a missing
    // one.
    std::vector<std::string> appOpenLines(size_t from) const {
        return linesStarting(from, {"App State is ", "Status of Ad = ", "Showing Ad Thats Why"});
    }
    // A time counted from midnight of 1 May 2024. Hours may run past 23: at(34h) is 10:00 on 2
    // May, which is how the table below expresses the next day.
    static LocalClock::TimePoint at(std::chrono::hours h, std::chrono::minutes m = 0min,
                                    std::chrono::seconds s = 0s) {
        return LocalClock::TimePoint(std::chrono::sys_days(std::chrono::year(2024) / 5 / 1)) + h +
               m + s;
    }
};

TEST_F(Controller, StartsTheNetworkThenLoadsTheFirstSlotsOnTheMainLoopInOrder) {
    start();
    // The frame in which each line was written.
    std::vector<std::pair<std::string, uint64_t>> written;
    // Taken after start(), so lines written while the world was being built are left out and only
    // those from the frames below get a frame number.
    size_t seen = mark();
    for (int i = 0; i < 16; ++i) {
        step();
        // The frame count is read after step(), so a line is paired with the frame that has just
        // run. Moving the mark after each frame keeps a line from being recorded twice.
        for (auto& l : linesSince(seen)) written.emplace_back(l, world->time().frameCount);
        seen = mark();
    }
    // Gives the frame of the nth occurrence, counting from 0. The counter drops only on a matching
    // line, because && skips the decrement otherwise. A line that was not written gives -1, so a
    // check for >= 0 means "was logged".
    auto frameOf = [&](const std::string& line, int nth = 0) -> int64_t {
        for (auto& [l, f] : written)
            if (l == line && nth-- == 0) return static_cast<int64_t>(f);
        return -1;
    };
    EXPECT_TRUE(main->iosAppPauseOnBackground());
    // The test devices are the simulator entry followed by the id that the fixture put in
    // testDeviceId; the comparison covers their order too.
    const RequestConfiguration rc = main->requestConfiguration();
    EXPECT_EQ(rc.childDirectedTreatment, ChildDirectedTreatment::Unspecified);
    EXPECT_EQ(rc.testDeviceIds,
              (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));

    // Once on the network's thread as it finishes, then again on the main loop a frame later.
    const int64_t initialised = frameOf("ad: main network initialised");
    // An assertion rather than an expectation: with -1 here, the frame comparisons below would be
    // measured against a line that does not exist.
    ASSERT_GE(initialised, 0);
    EXPECT_EQ(frameOf("Initialization complete.", 0), initialised);
    EXPECT_EQ(frameOf("Initialization complete.", 1), initialised + 1);
    std::vector<std::string> requests;
    for (auto& [l, f] : written)
        if (l.rfind("Requesting ", 0) == 0) requests.push_back(l);
    // Exact equality also shows that only the first slot of each format is requested; a request
    // for a second or third id would add a line.
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "Requesting Admob Image Interstitial ad1.",
                            "Requesting Admob Interstitial ad1.",
                            "Requesting Admob Rewarded ad1.",
                            "Requesting Admob Rewarded Interstitial ad1.",
                            "Requesting Admob App Open ad.",
                        }));
    // The first request falls in the same frame as the second "Initialization complete.", so
    // loading begins from the main loop and not from the network's own callback.
    EXPECT_EQ(frameOf("Requesting Admob Image Interstitial ad1."), initialised + 1);
    // Every request carries the keyword of the scene data.
    EXPECT_GE(frameOf("ad: interstitial main-image-1 requested (keywords: test-keyword)"), 0);
    EXPECT_GE(frameOf("ad: app-open main-app-open requested (keywords: test-keyword)"), 0);
    // The 16 frames make 2 s, ample for loads that take 0.25 s, so all five slots must hold an ad
    // by now.
    EXPECT_TRUE(controller->interstitialAd && controller->image_interstitial_Ad &&
                controller->rewardedAd && controller->rewardedInterstitialAd &&
                controller->appOpenAd);
}

// The limit is exclusive. An ad loaded at 10:00 is still offered at 13:59:59 but no longer at
// 14:00:00 sharp.
TEST_F(Controller, TheAppOpenAdIsOfferedForFourHoursOnTheLocalClock) {
    struct Case {
        const char* name;
        LocalClock::TimePoint back; // when the player returns
        bool shown;
    };
    const Case cases[] = {
        {"just before 14:00", at(13h, 59min, 59s), true},
        {"at 14:00", at(14h), false},
        {"after 14:00", at(15h, 30min), false},
        {"a day later", at(34h), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock has to be set before the networks start, because the expiry is worked out from
        // the time of loading: 10:00 plus four hours gives the 14:00 checked below.
        LocalClock::setForTests(at(10h));
        startNetworks();
        ASSERT_TRUE(controller->appOpenAd);
        EXPECT_EQ(controller->appOpenExpireTime, at(14h));
        LocalClock::setForTests(c.back);
        const size_t from = mark();
        leaveAndReturn();
        // Comparing the two truth values covers both outcomes in one line: the ad must be up when
        // shown is true and must not be when it is false.
        EXPECT_EQ(onScreen() == "main app-open main-app-open", c.shown);
        EXPECT_EQ(loggedSince(from, "Showing Ad Thats Why No App Open"), !c.shown);
        // An expired ad is not replaced: it stays held and unoffered.
        if (!c.shown) {
            EXPECT_FALSE(loggedSince(from, "Requesting Admob App Open ad."));
        }
    }
}

// A full-screen ad's close brings the app back to the foreground at once; the flag that the ad
// raised keeps the app-open ad away, and falls 0.8 s after the close.
TEST_F(Controller, AClosingFullScreenAdHoldsOffTheAppOpenAd) {
    // Each way of raising a full-screen ad, through the facade, the controller or the second
    // network's adapter. The lambdas capture nothing and receive the running test instead, as the
    // world and its components are rebuilt for each case.
    struct Case {
        const char* name;
        std::function<void(Controller&)> show;
        // The text expected from onScreen(). The second network's ads have no unit id, so theirs
        // ends after the format.
        std::string shown;
    };
    const Case cases[] = {
        {"main interstitial", [](Controller& t) { t.facade->Show_Admob_Interstital(); },
         "main interstitial main-interstitial-1"},
        {"main image interstitial", [](Controller& t) { t.facade->Show_Admob_Image_Interstital(); },
         "main interstitial main-image-1"},
        {"main rewarded", [](Controller& t) { t.controller->ShowRewardedAd(); },
         "main rewarded main-rewarded-1"},
        {"main rewarded interstitial",
         [](Controller& t) { t.controller->ShowRewardedInterstitialAd(); },
         "main rewarded-interstitial main-rewinter-1"},
        {"second interstitial", [](Controller& t) { t.facade->Show_IronSource_Interstitial(); },
         "second interstitial"},
        {"second rewarded video", [](Controller& t) { t.adapter->ShowRewardedVideo(); },
         "second rewarded-video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startNetworks();
        c.show(*this);
        step(2);
        ASSERT_EQ(onScreen(), c.shown);
        EXPECT_TRUE(controller->ShowingAd);
        // Marked while the ad is already up, so the lines compared below start with the return to
        // the foreground that its close causes.
        const size_t from = mark();
        ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
        const double closed = now();
        step(3);
        EXPECT_EQ(appOpenLines(from),
                  (std::vector<std::string>{"App State is Foreground", "Status of Ad = True",
                                            "Showing Ad Thats Why No App Open"}));
        EXPECT_EQ(onScreen(), "");

        // Still raised within 0.8 s of the close: another return shows nothing either.
        runUntil([&] { return now() >= closed + 0.25; });
        // By the flag check two frames further on, 0.375 s from the three steps above plus 0.25 s
        // have passed since the close: 0.625 s, still under 0.8 s.
        const size_t again = mark();
        screen->setBackgrounded(true);
        step();
        screen->setBackgrounded(false);
        step();
        EXPECT_TRUE(controller->ShowingAd);
        // Waits past the reset before reading the log, so the comparison also proves that the
        // falling flag does not itself bring up the ad or log another decision.
        runUntil([&] { return now() >= closed + 1.0; });
        EXPECT_EQ(
            appOpenLines(again),
            (std::vector<std::string>{"App State is Background", "App State is Foreground",
                                      "Status of Ad = True", "Showing Ad Thats Why No App Open"}));
        EXPECT_FALSE(controller->ShowingAd);

        // Once it fell, coming back shows the app-open ad.
        leaveAndReturn();
        // The ad was there all along: it comes up as soon as the flag is down, so the flag, and
        // not a missing ad, kept it away above.
        EXPECT_EQ(onScreen(), "main app-open main-app-open");
    }
}

TEST_F(Controller, ReturningBeforeTheAppOpenAdLoadedShowsNothing) {
    Options o;
    // A latency of 60 s lies far beyond the 3 s that startNetworks() runs, so the load is still
    // pending when the player returns.
    o.config = withUnit(baseConfig(), "main", "main-app-open", {{"latency", 60}});
    startNetworks(o);
    const size_t from = mark();
    leaveAndReturn();
    EXPECT_EQ(appOpenLines(from), (std::vector<std::string>{
                                      "App State is Background", "App State is Foreground",
                                      "Status of Ad = False", "Showing Ad Thats Why No App Open"}));
    EXPECT_EQ(onScreen(), "");
}

TEST_F(Controller, GoingToTheBackgroundOnlyLogsTheState) {
    startNetworks();
    const size_t from = mark();
    screen->setBackgrounded(true);
    step(4);
    // The decision about the ad belongs to the return. Four frames give a wrongly posted reaction
    // time to show up as an additional line.
    EXPECT_EQ(appOpenLines(from), (std::vector<std::string>{"App State is Background"}));
    EXPECT_FALSE(controller->ShowingAd);
}

TEST_F(Controller, AnAppOpenAdThatClosesIsReplacedAtOnce) {
    startNetworks();
    leaveAndReturn();
    ASSERT_EQ(onScreen(), "main app-open main-app-open");
    EXPECT_TRUE(controller->ShowingAd);
    // Kept because the controller puts a new ad in its own field after the close; the old one can
    // then still be asked whether it was destroyed, and be compared with its successor.
    auto first = controller->appOpenAd;
    const size_t from = mark();
    ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
    const double closed = now();
    step(2);
    const auto lines = linesStarting(from, {"Admob App open ad closed.", "Requesting Admob App"});
    // The order matters as well as the lines: the request follows the close within two frames,
    // without waiting for the flag to fall.
    EXPECT_EQ(lines, (std::vector<std::string>{"Admob App open ad closed.",
                                               "Requesting Admob App Open ad."}));
    EXPECT_TRUE(first->destroyed());
    // The checks at 0.75 s and 1.0 s enclose the 0.8 s reset. Frames last 0.125 s, so the flag can
    // be seen to fall at 0.875 s at the earliest.
    runUntil([&] { return now() >= closed + 0.75; });
    EXPECT_TRUE(controller->ShowingAd);
    runUntil([&] { return now() >= closed + 1.0; });
    EXPECT_FALSE(controller->ShowingAd);
    EXPECT_TRUE(controller->appOpenAd && controller->appOpenAd != first);
    EXPECT_TRUE(controller->IsAppOpenAdAvailable());
}

TEST_F(Controller, AFailedAppOpenLoadIsLoggedAndNotRetried) {
    struct Case {
        const char* name;
        // Merged over the unit's settings by withUnit(), so only the app-open unit fails while the
        // others fill as usual.
        json unit;
        std::string line;
    };
    const Case cases[] = {
        {"with an error",
         {{"fill", 0}, {"error", "No inventory"}},
         "Admob App open ad failed to load with error: No inventory"},
        {"with neither ad nor error",
         {{"fill", 0}, {"silentFailure", true}},
         "Admob App open ad failed to load."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.config = withUnit(baseConfig(), "main", "main-app-open", c.unit);
        // Set before the start, so the count of one request below includes the first. The 5 s run
        // after the 3 s start-up gives a retry time to appear as a second.
        const size_t from = mark();
        startNetworks(o);
        run(5);
        EXPECT_EQ(countSince(from, c.line), 1u);
        EXPECT_EQ(countSince(from, "Requesting Admob App Open ad."), 1u);
        EXPECT_FALSE(controller->appOpenAd);
        // App-open ads send no analytics.
        EXPECT_TRUE(adEvents().empty());
    }
}

TEST_F(Controller, ASecondControllerRemovesItsOwnObject) {
    startNetworks();
    // Taken as a baseline: if the removed controller left its handler subscribed, the count at the
    // end would be higher by one.
    const size_t appStateHandlers = main->appStateChanged().handlerCount();
    const size_t from = mark();
    // Enabled from the start: it is gone before it could start the network a second time.
    SceneObject& other = world->createObject("Another controller");
    other.add<GoogleAdMobController>();
    // Tracks the object without relying on the plain reference, which must not be used once the
    // object has been removed.
    const Ref<SceneObject> otherRef(other);
    step(3);
    EXPECT_FALSE(otherRef.alive());
    EXPECT_EQ(GoogleAdMobController::Instance.tryGet(), controller);
    EXPECT_FALSE(loggedSince(from, "ad: main network initialising"));
    EXPECT_EQ(main->appStateChanged().handlerCount(), appStateHandlers);
}

TEST_F(Controller, TheAdInspectorReportsBack) {
    struct Case {
        // A JSON null stands for an inspector that opens; a string is the error it reports.
        json error;
        std::string line;
    };
    const Case cases[] = {
        {nullptr, "Ad inspector opened successfully."},
        {"Inspector unavailable.",
         "Ad inspector failed to open with error: Inspector unavailable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Options o;
        o.config = baseConfig();
        o.config["main"]["inspectorError"] = c.error;
        startNetworks(o);
        const size_t from = mark();
        controller->OpenAdInspector();
        // The result arrives after the call has returned, so frames must run before the second
        // line can be expected.
        step(3);
        EXPECT_EQ(linesStarting(from, {"Opening Ad", "Ad inspector"}),
                  (std::vector<std::string>{"Opening Ad inspector.", c.line}));
    }
}

TEST_F(Controller, AnAdShownSoonAfterAnotherClosedKeepsTheFlagUntilItsOwnCloseAndAfter) {
    // A full-screen ad closes; less than 0.8 s later a second one comes up. Its return to the
    // foreground must not bring the app-open ad, whose flag the first close's delayed reset
    // would otherwise have cleared under it.
    struct Case {
        const char* name;
        bool secondNetworkVideo; // the second network has a rewarded video to show
        // A plain function pointer is enough, since none of the lambdas below captures anything.
        void (*second)(RemoteValues&);
        const char* shown; // what the second ad is
    };
    const Case cases[] = {
        {"the image interstitial of the level selection", true,
         [](RemoteValues& f) { f.Show_Admob_Image_Interstital(); },
         "main interstitial main-image-1"},
        {"the second network's interstitial", true,
         [](RemoteValues& f) { f.Show_IronSource_Interstitial(); }, "second interstitial"},
        {"a rewarded video falling back to the main network", false,
         [](RemoteValues& f) { f.ShowRewardedVideo(); }, "main rewarded main-rewarded-1"},
        {"a double tap on a video button", true,
         [](RemoteValues& f) {
             // Two calls with no frame between them, as from a quick double tap. Still, a single
             // close must end it: afterwards the screen has to be empty and the flag has to fall.
             f.ShowRewardedVideo();
             f.ShowRewardedVideo();
         },
         "second rewarded-video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        // With nothing to fill the second network's rewarded videos, the facade's
        // ShowRewardedVideo() has to fall back to the main network.
        if (!c.secondNetworkVideo)
            o.config = withFormat(baseConfig(), "second", "rewarded-video", {{"fill", 0}});
        // Ads stay up for 60 s, longer than a case runs, so each close happens exactly where
        // closeShownAd() is called. Every change builds on o.config, which keeps the fill of 0 set
        // above.
        o.config = withFormat(o.config, "main", "interstitial", {{"closeAfter", 60}});
        o.config = withFormat(o.config, "main", "rewarded", {{"closeAfter", 60}});
        o.config = withUnit(o.config, "second", "*", {{"closeAfter", 60}});
        startNetworks(o);
        ASSERT_TRUE(controller->appOpenAd);

        facade->Show_Admob_Interstital();
        step(2);
        ASSERT_EQ(onScreen(), "main interstitial main-interstitial-1");
        ASSERT_TRUE(screen->closeShownAd());
        ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
        step(2);
        // Together with the two frames before, this puts the second ad about half a second after
        // the first close, while that close's reset is still pending.
        run(0.25);
        c.second(*facade);
        step(2);
        ASSERT_EQ(onScreen(), c.shown);
        run(2); // well past the first close's reset
        EXPECT_TRUE(controller->ShowingAd) << "a second ad is on screen";

        const size_t from = mark();
        ASSERT_TRUE(screen->closeShownAd());
        step(3);
        EXPECT_EQ(appOpenLines(from),
                  (std::vector<std::string>{"App State is Foreground", "Status of Ad = True",
                                            "Showing Ad Thats Why No App Open"}));
        EXPECT_EQ(onScreen(), "") << "no app-open ad followed";
        run(0.5);
        EXPECT_TRUE(controller->ShowingAd) << "less than 0.8 s after its own close";
        // Eleven frames, 1.375 s, have now passed since closeShownAd(), so the second ad's own
        // reset must have run.
        run(0.5);
        EXPECT_FALSE(controller->ShowingAd);
    }
}

} // namespace
} // namespace fl::adstest
