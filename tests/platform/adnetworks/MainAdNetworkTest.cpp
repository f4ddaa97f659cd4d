/*
 * Checks full-screen ads, banners and the other services of the main ad network sandbox in a world
 * stepped by hand. A test builds an AdWorld from JSON settings, makes requests, steps frames and
 * compares what the callbacks noted: the event, the frame number and whether it ran on the main
 * thread. A frame lasts 0.125 s, so a delay in the settings turns into an exact frame number.
 * Results and ad events come from the network's own thread, while focus changes and posted work
 * are seen on the main thread.
 */
#include "AdTestWorld.h"

#include "platform/core/EngineError.h"

#include <algorithm>
#include <atomic>

namespace fl {
namespace {
using adtest::AdWorld;
using adtest::Seen;
using nlohmann::json;
using test::kExactDt;
using Names = std::vector<std::string>;

// Wraps unit settings as the config of the "main" network, with initialisation due after 0.25 s.
// Keys in more are merged in last, so they replace an equal key such as initLatency.
json mainUnits(json units, json more = json::object()) {
    json main = {{"initLatency", 0.25}, {"units", std::move(units)}};
    main.update(more);
    return {{"main", main}};
}

using AnyLoaded = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

// Each format has its own loader, whose callback gets that format's ad type. The generic lambdas
// pass the pointer on as a shared_ptr<FullScreenAd>, so that one test body can serve all four
// full-screen formats.
void load(MainAdNetwork& net, AdFormat format, const std::string& id, AnyLoaded done) {
    const AdRequest request = AdRequest().addKeyword("velora-admob-sample");
    switch (format) {
    case AdFormat::AppOpen:
        return net.loadAppOpenAd(id, ScreenOrientation::Landscape, request,
                                 [done](auto ad, auto e) { done(ad, e); });
    case AdFormat::Interstitial:
        return net.loadInterstitialAd(id, request, [done](auto ad, auto e) { done(ad, e); });
    case AdFormat::Rewarded:
        return net.loadRewardedAd(id, request, [done](auto ad, auto e) { done(ad, e); });
    case AdFormat::RewardedInterstitial:
        return net.loadRewardedInterstitialAd(id, request,
                                              [done](auto ad, auto e) { done(ad, e); });
    case AdFormat::Banner:
        break;
    }
    // A banner ends up here. FAIL() returns from the function without a value, which is why load
    // has to return void.
    FAIL() << "not a full-screen format";
}

// Records every event of the ad in the world's list.
void watch(AdWorld& w, FullScreenAd& ad) {
    // Rewards aren't among these events; they arrive through the callback that show passes in.
    ad.opened.subscribe(w.noting("opened"));
    ad.closed.subscribe(w.noting("closed"));
    ad.impressionRecorded.subscribe(w.noting("impression"));
    ad.clicked.subscribe(w.noting("clicked"));
    ad.failedToShow.subscribe([&w](const AdError& e) { w.note("failed to show: " + e.message); });
    ad.paid.subscribe([&w](const AdValue& v) {
        w.note("paid " + v.currencyCode + " " + std::to_string(v.valueMicros));
    });
}

// The rewarded formats take a reward callback and the others don't, so the concrete type is found
// by casting before its own show() is called. The reward amount is cut to an int, so that 5 is
// noted as "reward Gems 5" without decimals.
void show(FullScreenAd& ad, AdWorld& w) {
    if (auto* r = dynamic_cast<RewardedAd*>(&ad))
        r->show([&w](const Reward& rw) {
            w.note("reward " + rw.type + " " + std::to_string(int(rw.amount)));
        });
    else if (auto* ri = dynamic_cast<RewardedInterstitialAd*>(&ad))
        ri->show([&w](const Reward& rw) {
            w.note("reward " + rw.type + " " + std::to_string(int(rw.amount)));
        });
    else if (auto* i = dynamic_cast<InterstitialAd*>(&ad))
        i->show();
    else if (auto* o = dynamic_cast<AppOpenAd*>(&ad))
        o->show();
}

// Loads one ad of the unit (latency 0, so it is there after the first frame).
std::shared_ptr<FullScreenAd> loaded(AdWorld& w, AdFormat format, const std::string& id) {
    // Written by the callback through a reference, so the result must come while this function
    // still runs: the loop allows 40 frames, which is 5 s.
    std::shared_ptr<FullScreenAd> held;
    load(*w.main, format, id, [&](std::shared_ptr<FullScreenAd> ad, auto) { held = ad; });
    for (int i = 0; i < 40 && !held; ++i) w.step();
    EXPECT_TRUE(held) << "no " << adFormatName(format) << " loaded for " << id;
    // The handlers are attached only now, after loading, so the world's list gets this ad's events
    // from the show onwards.
    if (held) watch(w, *held);
    return held;
}

constexpr AdFormat kFullScreen[] = {AdFormat::AppOpen, AdFormat::Interstitial, AdFormat::Rewarded,
                                    AdFormat::RewardedInterstitial};

TEST(MainAdNetwork, LoadResultFollowsTheUnitAndArrivesOffTheMainThreadInTheFrameItFallsDue) {
    struct Case {
        const char* name;
        std::string unitId;
        json unit;
        std::string expect;
        uint64_t frame; // frame k runs at k/8 s: the first frame at or after the latency
    };
    // The star entry's latency of 1.0 s gives frame 8 (8 times 0.125 s), 0.5 s gives frame 4 and
    // 0.25 s gives frame 2. Latency 0 still takes until frame 1, because results are delivered
    // while a frame runs. The empty id isn't refused at once: its error waits for the star latency
    // too.
    const Case cases[] = {
        {"fills after its latency", "u", {{"latency", 0.25}}, "ad u", 2},
        {"fails with its message",
         "u",
         {{"fill", 0}, {"error", "No inventory"}, {"errorCode", 7}, {"latency", 0.5}},
         "error 7 No inventory",
         4},
        {"fails with neither ad nor error",
         "u",
         {{"fill", 0}, {"silentFailure", true}, {"latency", 0}},
         "nothing",
         1},
        {"a unit without settings takes the star entry", "other", json::object(), "ad other", 8},
        {"an empty unit id is refused", "", json::object(), "error 1 Invalid ad unit id.", 8},
    };
    for (const Case& c : cases)
        for (AdFormat format : kFullScreen) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(adFormatName(format)));
            AdWorld w(mainUnits({{"*", {{"latency", 1.0}}}, {"u", c.unit}}));
            load(*w.main, format, c.unitId,
                 [&w, format](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
                     if (ad) {
                         EXPECT_EQ(ad->format(), format);
                         EXPECT_TRUE(ad->canShow());
                         w.note("ad " + ad->unitId());
                     } else if (e) {
                         w.note("error " + std::to_string(e->code) + " " + e->message);
                     } else {
                         w.note("nothing");
                     }
                 });
            w.step(10);
            // Comparing the whole list also proves that the callback ran once; ten steps leave two
            // frames after the latest due one.
            EXPECT_EQ(w.seen, (std::vector<Seen>{{c.expect, c.frame, false}}));
        }
}

TEST(MainAdNetwork, ARequestMadeDuringAFrameCountsFromThatFrame) {
    AdWorld w(mainUnits({{"*", {{"latency", 0.25}}}}));
    w.step(3);
    // Posted work runs in frame 4, before the network's update, as the game's handlers do.
    MainThread::post(
        [&] { w.main->loadInterstitialAd("u", {}, [&](auto, auto) { w.note("result"); }); });
    // Frame 4 runs at 0.5 s, so a latency of 0.25 s falls due at 0.75 s, in frame 6. Counting from
    // the previous frame would give frame 5.
    w.step(3);
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"result", 6, false}}));
}

TEST(MainAdNetwork, ItsClockIsUnscaledTimeSoAStoppedGameDoesNotStopIt) {
    AdWorld w(mainUnits({{"*", {{"latency", 0.5}}}}));
    w.world->setTimeScale(0);
    w.main->loadInterstitialAd("u", {}, [&](auto ad, auto) {
        if (ad) w.note("loaded");
    });
    // Four frames of 0.125 s make up the 0.5 s on the network's clock, although scaled time stays
    // at 0 throughout.
    w.step(4);
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"loaded", 4, false}}));
    EXPECT_EQ(w.world->time().time, 0.0);
    EXPECT_DOUBLE_EQ(w.main->now(), 0.5);
}

TEST(MainAdNetwork, AShowRunsItsTimelineOnTheNetworkThreadAndTakesTheFocusUntilTheClose) {
    AdWorld w(mainUnits({{"*",
                          {{"latency", 0},
                           {"closeAfter", 1.0},
                           {"paid", {{"currency", "EUR"}, {"micros", 4200}}}}}}));
    auto ad = loaded(w, AdFormat::Interstitial, "main-interstitial-1");
    ASSERT_TRUE(ad);
    // Posted so that show runs inside frame 2 on the main thread, as a game handler would. The
    // note taken right after it shows that the screen is taken within the call, before the ad's
    // events are delivered.
    MainThread::post([&] {
        static_cast<InterstitialAd&>(*ad).show();
        w.note(w.screen->fullScreenAdShowing() ? "shown, screen taken" : "shown, screen free");
    });
    w.step(); // frame 2, at 0.25 s: the close falls due at 1.25 s, frame 10
    // The app state and ad events come first, on the network's thread, and the main thread notes
    // the lost focus last. The order is exact because the main loop waits for that thread in each
    // frame.
    const std::vector<Seen> opening = {
        {"shown, screen taken", 2, true}, {"app Background", 2, false}, {"opened", 2, false},
        {"impression", 2, false},         {"paid EUR 4200", 2, false},  {"no focus", 2, true}};
    EXPECT_EQ(w.seen, opening);
    EXPECT_FALSE(ad->canShow());
    EXPECT_FALSE(w.screen->hasFocus());
    ASSERT_TRUE(w.screen->shownAd());
    EXPECT_EQ(w.screen->shownAd()->unitId, "main-interstitial-1");

    w.step(7);
    EXPECT_TRUE(w.screen->fullScreenAdShowing()) << "still up in frame 9";
    w.step();
    std::vector<Seen> all = opening;
    // At the close the ad's own event comes before the app state, the reverse of the opening; the
    // focus is again last.
    all.insert(all.end(),
               {{"closed", 10, false}, {"app Foreground", 10, false}, {"focus", 10, true}});
    EXPECT_EQ(w.seen, all);
    EXPECT_FALSE(w.screen->fullScreenAdShowing());
    EXPECT_TRUE(w.screen->hasFocus());
    EXPECT_TRUE(Log::contains("ad: interstitial main-interstitial-1 shown"));
    EXPECT_TRUE(Log::contains("ad: interstitial main-interstitial-1 closed"));
}

TEST(MainAdNetwork, AnAdShowsAtMostOnceAndDestroyIsIdempotent) {
    struct Case {
        const char* name;
        std::function<void(FullScreenAd&, AdWorld&)> act;
        Names expect;
        int destroyedLines;
    };
    auto showIt = [](FullScreenAd& ad, AdWorld& w) { show(ad, w); };
    const Case cases[] = {
        {"a second show does nothing",
         [&](FullScreenAd& ad, AdWorld& w) {
             showIt(ad, w);
             showIt(ad, w);
         },
         {"opened", "impression", "closed"},
         0},
        {"a show after destroy does nothing",
         [&](FullScreenAd& ad, AdWorld& w) {
             ad.destroy();
             showIt(ad, w);
         },
         {},
         1},
        {"destroying twice is destroying once",
         [](FullScreenAd& ad, AdWorld&) {
             ad.destroy();
             ad.destroy();
         },
         {},
         1},
        {"an ad destroyed on screen stays up and still closes",
         [&](FullScreenAd& ad, AdWorld& w) {
             showIt(ad, w);
             ad.destroy();
         },
         {"opened", "impression", "closed"},
         1},
    };
    for (const Case& c : cases)
        for (AdFormat format : {AdFormat::Interstitial, AdFormat::AppOpen}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(adFormatName(format)));
            // A null paid setting turns the paid event off, so it doesn't have to be in the
            // expected lists.
            AdWorld w(mainUnits({{"*", {{"latency", 0}, {"closeAfter", 0.5}, {"paid", nullptr}}}}));
            auto ad = loaded(w, format, "u");
            ASSERT_TRUE(ad);
            const size_t from = w.seen.size();
            c.act(*ad, w);
            EXPECT_FALSE(ad->canShow());
            // Eight frames are 1 s, twice closeAfter, so a second close would have time to turn
            // up.
            w.step(8);
            Names events;
            // Keeps the ad's own events; the app state and focus changes that come with a show
            // have their own test.
            for (auto& n : w.names(from))
                if (n.rfind("app ", 0) != 0 && n.find("focus") == std::string::npos)
                    events.push_back(n);
            EXPECT_EQ(events, c.expect);
            EXPECT_FALSE(w.screen->fullScreenAdShowing());
            int destroyed = 0;
            // The space before "u" ties the match to the whole unit id. The count catches a second
            // destroy that logs again.
            for (auto& l : Log::lines()) destroyed += l.find(" u destroyed") != std::string::npos;
            EXPECT_EQ(destroyed, c.destroyedLines);
        }
}

TEST(MainAdNetwork, AShownAdClosesAfterItsTimeOrWhenThePlayerClosesIt) {
    struct Case {
        const char* name;
        bool autoClose;
        int closeBeforeFrame; // 0: nobody closes it
        uint64_t closedIn;    // 0: still up at the end
    };
    // Shown after frame 1 (0.125 s) with closeAfter 2 s: the timed close falls in frame 17.
    const Case cases[] = {
        {"closes by itself after its time", true, 0, 17},
        {"the close control closes it at once", true, 5, 5},
        {"without auto-close it waits for the player", false, 0, 0},
        {"without auto-close the player closes it", false, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld w(mainUnits({{"*", {{"latency", 0}, {"closeAfter", 2.0}}}}));
        w.screen->setAutoClose(c.autoClose);
        auto ad = loaded(w, AdFormat::Interstitial, "u");
        ASSERT_TRUE(ad);
        show(*ad, w);
        // f is the number of the frame that the next step runs. It starts at 2 because loading
        // took frame 1, so a close requested at f = 5 is delivered in frame 5.
        for (int f = 2; f <= 40; ++f) {
            if (f == c.closeBeforeFrame) w.screen->closeShownAd();
            w.step();
        }
        const Seen* closed = w.find("closed");
        int closes = 0;
        // The 40 frames run well past frame 17, so after a manual close in frame 5 the timed close
        // would still be counted if it fired.
        for (auto& s : w.seen) closes += s.what == "closed";
        if (c.closedIn) {
            ASSERT_TRUE(closed);
            EXPECT_EQ(closed->frame, c.closedIn);
            EXPECT_EQ(closes, 1) << "a manual close and the timed close close once";
            EXPECT_FALSE(w.screen->fullScreenAdShowing());
        } else {
            EXPECT_FALSE(closed);
            EXPECT_TRUE(w.screen->fullScreenAdShowing());
        }
    }
}

TEST(MainAdNetwork, ARewardedFormatGrantsItsRewardBeforeTheClose) {
    struct Case {
        const char* name;
        json rewardAfter;
        int closeBeforeFrame; // 0: it closes by itself after 1 s (frame 9)
        std::vector<std::pair<std::string, uint64_t>> expect;
    };
    // The ad is shown at 0.125 s, so a rewardAfter of 0.5 falls due at 0.625 s, frame 5, and the
    // timed close at 1.125 s, frame 9. A rewardAfter of 0.75 would fall in frame 7, but the player
    // closes in frame 4 and the reward is lost. With a null rewardAfter the reward is granted at
    // the close, whoever closes, and comes just before it.
    const Case cases[] = {
        {"earned at the close", nullptr, 0, {{"reward Gems 5", 9}, {"closed", 9}}},
        {"earned after rewardAfter, before the close",
         0.5,
         0,
         {{"reward Gems 5", 5}, {"closed", 9}}},
        {"closed before rewardAfter: nothing earned", 0.75, 4, {{"closed", 4}}},
        {"closed by the player with no rewardAfter: earned at the close",
         nullptr,
         4,
         {{"reward Gems 5", 4}, {"closed", 4}}},
    };
    for (const Case& c : cases)
        for (AdFormat format : {AdFormat::Rewarded, AdFormat::RewardedInterstitial}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(adFormatName(format)));
            AdWorld w(mainUnits({{"*",
                                  {{"latency", 0},
                                   {"closeAfter", 1.0},
                                   {"paid", nullptr},
                                   {"reward", {{"type", "Gems"}, {"amount", 5}}},
                                   {"rewardAfter", c.rewardAfter}}}}));
            auto ad = loaded(w, format, "u");
            ASSERT_TRUE(ad);
            const size_t from = w.seen.size();
            show(*ad, w);
            for (int f = 2; f <= 12; ++f) {
                if (f == c.closeBeforeFrame) w.screen->closeShownAd();
                w.step();
            }
            std::vector<std::pair<std::string, uint64_t>> got;
            for (size_t i = from; i < w.seen.size(); ++i) {
                const Seen& s = w.seen[i];
                if (s.what == "closed" || s.what.rfind("reward", 0) == 0) {
                    got.emplace_back(s.what, s.frame);
                    EXPECT_FALSE(s.onMain) << s.what;
                }
            }
            EXPECT_EQ(got, c.expect);
        }
}

TEST(MainAdNetwork, AFailedShowReportsItsMessageAndLeavesTheFocusAlone) {
    struct Case {
        const char* name;
        json unit;
        bool anotherAdUp;
        std::string expect;
    };
    const Case cases[] = {
        {"the unit's show error",
         {{"showError", "Ad expired."}},
         false,
         "failed to show: Ad expired."},
        {"another full-screen ad is up", json::object(), true,
         "failed to show: Another full-screen ad is already showing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // closeAfter 3 keeps the first ad up: shown at 0.125 s it closes at 3.125 s, while the
        // test ends in frame 4, at 0.5 s.
        AdWorld w(mainUnits({{"*", {{"latency", 0}, {"closeAfter", 3}}}, {"u", c.unit}}));
        std::shared_ptr<FullScreenAd> first;
        if (c.anotherAdUp) {
            first = loaded(w, AdFormat::Rewarded, "first");
            ASSERT_TRUE(first);
            show(*first, w);
            w.step();
        }
        auto ad = loaded(w, AdFormat::Interstitial, "u");
        ASSERT_TRUE(ad);
        // The focus is already gone when another ad is up, so it is compared with its earlier
        // state instead of with true.
        const bool focusBefore = w.screen->hasFocus();
        const size_t from = w.seen.size();
        show(*ad, w);
        w.step();
        // An exact match: a failed show sends no opened, app state or focus event besides its
        // error.
        EXPECT_EQ(w.names(from), Names{c.expect});
        EXPECT_EQ(w.screen->hasFocus(), focusBefore);
        // A failed show uses the ad up, just like a successful one.
        EXPECT_FALSE(ad->canShow());
        if (first) {
            ASSERT_TRUE(w.screen->shownAd());
            EXPECT_EQ(w.screen->shownAd()->unitId, "first");
        }
    }
}

TEST(MainAdNetwork, APlayerTapOnTheShownAdIsReportedAsAClick) {
    AdWorld w(mainUnits({{"*", {{"latency", 0}, {"closeAfter", 1}, {"paid", nullptr}}}}));
    auto ad = loaded(w, AdFormat::Interstitial, "u");
    ASSERT_TRUE(ad);
    const size_t from = w.seen.size();
    show(*ad, w);
    w.step();
    w.screen->clickShownAd();
    w.step(10);
    w.screen->clickShownAd(); // nothing up any more
    w.step();
    // The ad closes in frame 9, so the tap made after frame 12 finds no ad and adds no second
    // "clicked".
    EXPECT_EQ(w.names(from), (Names{"app Background", "opened", "impression", "no focus", "clicked",
                                    "closed", "app Foreground", "focus"}));
}

TEST(MainAdNetwork, ABannerShowsOnceLoadedAndDestroyDropsWhatIsStillToCome) {
    struct Case {
        const char* name;
        json unit;
        std::function<void(BannerView&)> afterLoad;
        Names expect;
        bool visible;
    };
    const Case cases[] = {
        {"fills: loaded, impression and paid",
         json::object(),
         nullptr,
         {"loaded", "impression", "paid USD 150"},
         true},
        {"fails with its message",
         {{"fill", 0}, {"error", "No fill."}},
         nullptr,
         {"load failed: No fill."},
         false},
        {"destroyed before the result: nothing arrives",
         json::object(),
         [](BannerView& b) { b.destroy(); },
         {},
         false},
        {"destroyed twice",
         json::object(),
         [](BannerView& b) {
             b.destroy();
             b.destroy();
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld w(
            mainUnits({{"*", {{"latency", 0.25}, {"paid", {{"currency", "USD"}, {"micros", 150}}}}},
                       {"b", c.unit}}));
        auto view = w.main->createBannerView("b", AdSize::smartBanner(), AdPosition::Bottom);
        view->loaded.subscribe(w.noting("loaded"));
        view->impressionRecorded.subscribe(w.noting("impression"));
        view->loadFailed.subscribe([&w](const AdError& e) { w.note("load failed: " + e.message); });
        view->paid.subscribe([&w](const AdValue& v) {
            w.note("paid " + v.currencyCode + " " + std::to_string(v.valueMicros));
        });
        view->load(AdRequest().addKeyword("k"));
        // Runs right after load, before the result is due at 0.25 s, so a destroy here has to drop
        // a pending result.
        if (c.afterLoad) c.afterLoad(*view);
        EXPECT_FALSE(view->visible()) << "nothing shows before the load completes";
        w.step(4);
        EXPECT_EQ(w.names(), c.expect);
        for (auto& s : w.seen) EXPECT_FALSE(s.onMain) << s.what;
        EXPECT_EQ(view->visible(), c.visible);
        int destroyed = 0;
        // Matches the full line and expects one per destroyed view: destroying twice must not log
        // twice.
        for (auto& l : Log::lines()) destroyed += l == "ad: banner b destroyed";
        EXPECT_EQ(destroyed, view->destroyed() ? 1 : 0);
        view->load({}); // a destroyed view loads nothing
        w.step(4);
        // A live view may load again and add events, so the unchanged list is required only of a
        // destroyed one.
        if (view->destroyed()) {
            EXPECT_EQ(w.names(), c.expect);
        }
    }
}

TEST(MainAdNetwork, BannerViewsKeepTheirPlacementAndTheNetworkListsTheLiveOnes) {
    AdWorld w(mainUnits({{"*", {{"latency", 0}}}}));
    auto top = w.main->createBannerView("t", AdSize::banner(), AdPosition::Top);
    // Giving x and y instead of a position makes the view report AdPosition::Custom.
    auto custom = w.main->createBannerView("c", AdSize::mediumRectangle(), 25, 65);
    EXPECT_EQ(top->position(), AdPosition::Top);
    EXPECT_EQ(top->size(), AdSize::banner());
    EXPECT_EQ(custom->position(), AdPosition::Custom);
    EXPECT_EQ(custom->x(), 25);
    EXPECT_EQ(custom->y(), 65);
    EXPECT_EQ(custom->size(), AdSize::mediumRectangle());
    // Views are listed from their creation, loaded or not; neither has been loaded here.
    EXPECT_EQ(w.main->banners().size(), 2u);
    top->destroy();
    // destroy takes the view off the list although the test still holds a pointer to it.
    auto live = w.main->banners();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0], custom);
}

TEST(MainAdNetwork, ATappedBannerOpensItsPageFullScreenUntilItCloses) {
    AdWorld w(mainUnits({{"*", {{"latency", 0}, {"clickCloseAfter", 0.5}, {"paid", nullptr}}}}));
    auto view = w.main->createBannerView("b", AdSize::banner(), AdPosition::Top);
    view->clicked.subscribe(w.noting("clicked"));
    view->opened.subscribe(w.noting("opened"));
    view->closed.subscribe(w.noting("closed"));
    view->click(); // not loaded yet: nothing to tap
    view->load({});
    w.step();
    view->click();
    // Like a full-screen show, the tap takes the screen within the call.
    EXPECT_TRUE(w.screen->fullScreenAdShowing());
    w.step(5);
    EXPECT_EQ(w.names(), (Names{"clicked", "app Background", "opened", "no focus", "closed",
                                "app Foreground", "focus"}));
    EXPECT_EQ(w.find("closed")->frame, 5u); // tapped at 0.125 s, closed at 0.625 s
}

TEST(MainAdNetwork, TheSameSeedRepeatsTheSameOutcomes) {
    auto run = [](uint64_t seed) {
        AdWorld w(mainUnits({{"*", {{"fill", 0.5}, {"latency", 0}}}}), seed);
        std::vector<bool> fills;
        for (int i = 0; i < 40; ++i) {
            // With latency 0 both results of a round arrive in its single step, so the 40 rounds
            // give 80 outcomes in a repeatable order.
            w.main->loadInterstitialAd("u", {},
                                       [&](auto ad, auto) { fills.push_back(ad != nullptr); });
            auto view = w.main->createBannerView("b", AdSize::banner(), AdPosition::Top);
            view->loaded.subscribe([&] { fills.push_back(true); });
            view->loadFailed.subscribe([&](const AdError&) { fills.push_back(false); });
            view->load({});
            w.step();
        }
        const auto lines = Log::lines();
        // The lines are copied out because the next run's AdWorld clears the log.
        return std::make_pair(fills, std::vector<std::string>(lines.begin(), lines.end()));
    };
    const auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second) << "the log of two runs with one seed is the same";
    EXPECT_NE(a.first, c.first);
    // Both outcomes must occur: if all requests ended alike, equal lists for one seed would prove
    // little.
    EXPECT_NE(std::count(a.first.begin(), a.first.end(), true), 0);
    EXPECT_NE(std::count(a.first.begin(), a.first.end(), false), 0);
}

TEST(MainAdNetwork, TheAdInspectorReportsWhetherItOpened) {
    struct Case {
        json error;
        std::string expect;
    };
    // A null inspectorError means that the inspector opens, which the callback sees as no error.
    const Case cases[] = {{nullptr, "opened"}, {"Not a test device.", "error Not a test device."}};
    for (const Case& c : cases) {
        AdWorld w(mainUnits(json::object(), {{"inspectorError", c.error}}));
        w.main->openAdInspector([&w](const std::optional<AdError>& e) {
            w.note(e ? "error " + e->message : "opened");
        });
        w.step();
        EXPECT_EQ(w.seen, (std::vector<Seen>{{c.expect, 1, false}}));
    }
}

TEST(MainAdNetwork, InitialisationCompletesOnTheNetworkThreadAfterItsLatency) {
    AdWorld w(mainUnits(json::object()));
    w.main->setIosAppPauseOnBackground(true);
    w.main->setRequestConfiguration(
        {ChildDirectedTreatment::Unspecified, {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}});
    w.main->initialize([&w](const InitStatus& s) { w.note(s.complete ? "init" : "init?"); });
    // mainUnits sets initLatency to 0.25 s, so completion falls in frame 2; the third step would
    // show a second call.
    w.step(3);
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"init", 2, false}}));
    EXPECT_TRUE(w.main->iosAppPauseOnBackground());
    EXPECT_EQ(w.main->requestConfiguration().testDeviceIds.size(), 2u);
    EXPECT_EQ(w.main->requestConfiguration().childDirectedTreatment,
              ChildDirectedTreatment::Unspecified);
}

TEST(MainAdNetwork, AHandlerThatThrowsIsLoggedAndTheOthersAndLaterEventsStillRun) {
    AdWorld w(mainUnits({{"*", {{"latency", 0}, {"closeAfter", 0.25}}}}));
    auto ad = loaded(w, AdFormat::Interstitial, "u");
    ASSERT_TRUE(ad);
    // An exception that ended the whole delivery could keep "second handler" from running and the
    // close from being reported.
    ad->opened.subscribe([] { throw EngineError("missing reference"); });
    ad->opened.subscribe(w.noting("second handler"));
    const size_t from = w.seen.size();
    show(*ad, w);
    w.step(3);
    const Names got = w.names(from);
    EXPECT_NE(std::find(got.begin(), got.end(), "second handler"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "closed"), got.end());
    EXPECT_TRUE(Log::contains("error: ad event handler: missing reference"));
}

TEST(MainAdNetwork, NothingIsDeliveredOnceTheNetworkIsGone) {
    // Outlives the world, since the callbacks refer to it, and is atomic because they would run on
    // the network's thread.
    std::atomic<bool> called{false};
    {
        AdWorld w(mainUnits({{"*", {{"latency", 1.0}}}}));
        w.main->loadInterstitialAd("u", {}, [&](auto, auto) { called = true; });
        w.main->initialize([&](const InitStatus&) { called = true; }); // due at 0.25 s
        // One frame reaches only 0.125 s, so both results are still pending when the world is
        // destroyed at the end of the block. They must be dropped, not delivered early.
        w.step(1);
    }
    EXPECT_FALSE(called);
}

TEST(MainAdNetwork, WorkHandedToTheMainThreadRunsThereAtTheNextFrame) {
    AdWorld w(mainUnits({{"*", {{"latency", 0.25}}}}));
    w.main->loadInterstitialAd("u", {}, [&](auto, auto) {
        w.note("result");
        w.main->runOnMainThread(w.noting("posted"));
    });
    w.step(4);
    // The result comes at 0.25 s on the network's thread; the work it hands over runs a frame
    // later on the main thread.
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"result", 2, false}, {"posted", 3, true}}));
}

TEST(MainAdNetwork, ThePlayerLeavingTheAppSendsItToTheBackgroundAndAnAdCloseDoesNotBringItBack) {
    AdWorld w(mainUnits({{"*", {{"latency", 0}, {"closeAfter", 0.25}}}}));
    auto ad = loaded(w, AdFormat::Interstitial, "u");
    ASSERT_TRUE(ad);
    const size_t from = w.seen.size();
    show(*ad, w);
    w.screen->setBackgrounded(true);
    w.step(4); // the ad closes meanwhile; the player is still away
    EXPECT_FALSE(w.screen->hasFocus());
    w.screen->setBackgrounded(false);
    w.step();
    Names focus;
    for (auto& n : w.names(from))
        if (n.rfind("app ", 0) == 0 || n.find("focus") != std::string::npos) focus.push_back(n);
    // Each change is seen once, although the ad and the player both send the app to the
    // background. The ad closes in frame 3 (shown at 0.125 s, closed at 0.375 s) without a
    // "focus"; that comes only after setBackgrounded(false).
    EXPECT_EQ(focus, (Names{"app Background", "no focus", "app Foreground", "focus"}));
}

} // namespace
} // namespace fl
