// The four full-screen formats of the main network and their chains of three slots.
#include "AdsFixture.h"

#include <functional>

namespace fl::adstest {
namespace {

using Lines = std::vector<std::string>;

// One row per format lets the same steps run on the four of them. The texts are compared literally
// with the log and the ad events, so a change of wording in the controller has to be made here as
// well.
struct Family {
    const char* name;
    const char* kind;    // in the unit ids of the fixture
    const char* status;  // the name in status lines
    const char* request; // the request line before the slot number
    const char* adType;  // of its load and open events
    // Called on the fixture's controller with std::invoke, and also compared to recognise the
    // rewarded row.
    void (GoogleAdMobController::*show)();
    std::string notReady;  // what an empty-handed show logs
    std::string askedFor;  // and the request it makes
    std::string emptyShow; // and the ad event it sends ("" for none)
};

// The two interstitial rows must stay first, because the fallback test takes rows 0 and 1. The
// rows are not uniform: an empty-handed rewarded show asks for slot 2 and sends no event, while
// the others ask for slot 1. The rewarded interstitial reports its loads as Interstitial but its
// empty-handed show as RewardedVideo.
const Family kFamilies[] = {
    {"interstitial", "interstitial", "Admob Interstitial", "Requesting Admob Interstitial ad",
     "Interstitial", &GoogleAdMobController::ShowInterstitialAd,
     "Admob Interstitial ad is not ready yet.", "Requesting Admob Interstitial ad1.",
     "FailedShow/Interstitial/"},
    {"image interstitial", "image", "Admob Image Interstitial",
     "Requesting Admob Image Interstitial ad", "Interstitial",
     &GoogleAdMobController::Show_Image_InterstitialAd,
     "Admob Image Interstitial ad is not ready yet.", "Requesting Admob Image Interstitial ad1.",
     "FailedShow/Interstitial/"},
    {"rewarded", "rewarded", "Admob Rewarded", "Requesting Admob Rewarded ad", "RewardedVideo",
     &GoogleAdMobController::ShowRewardedAd, "Admob Rewarded ad is not ready yet.",
     "Requesting Admob Rewarded ad2.", ""},
    {"rewarded interstitial", "rewinter", "Admob Rewarded interstitial",
     "Requesting Admob Rewarded Interstitial ad", "Interstitial",
     &GoogleAdMobController::ShowRewardedInterstitialAd,
     "Admob Rewarded interstitial ad is not ready yet.",
     "Requesting Admob Rewarded Interstitial ad1.", "FailedShow/RewardedVideo/"},
};

// Gives the listed slots a fill of 0 and leaves the rest on the "*" settings. With "image" and {1,
// 2}, main-image-1 and main-image-2 fail and main-image-3 still fills. The config is taken by
// value, so the caller's copy doesn't change.
json failing(json config, const char* kind, std::initializer_list<int> slots) {
    for (int n : slots) config = withUnit(config, "main", mainId(kind, n), {{"fill", 0}});
    return config;
}

class Slots : public AdsFixture {
  public:
    // The prefix stops before the slot number and so matches the three slots. Its closing "ad"
    // keeps the formats apart: "Requesting Admob Rewarded ad" doesn't match a "Requesting Admob
    // Rewarded Interstitial ad" line.
    Lines requestsSince(size_t from, const Family& f) const {
        return linesStarting(from, {f.request});
    }
    // For the interstitial row and {1, 2} this gives "Requesting Admob Interstitial ad1." and
    // "Requesting Admob Interstitial ad2.", in the order of the list.
    Lines slotRequests(const Family& f, std::initializer_list<int> slots) const {
        Lines out;
        for (int n : slots) out.push_back(f.request + std::to_string(n) + ".");
        return out;
    }
    // `from` is an earlier adEvents().size(), not a mark(), which counts log lines. A value past
    // the end gives an empty list.
    std::vector<std::string> eventsSince(size_t from) const {
        auto all = adEvents();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
};

TEST_F(Slots, LoadFailuresWalkTheChainToSlotThreeAndAreReported) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Options o;
        o.config = failing(baseConfig(), f.kind, {1, 2, 3});
        // Taken before the start because the start-up requests are what is tested. start() doesn't
        // clear the log, so lines of the previous family are still in it.
        const size_t from = mark();
        startNetworks(o);
        // Three more seconds, many times the 0.25 s latency, show that the chain ends at slot 3
        // and doesn't return to slot 1.
        run(3);
        EXPECT_EQ(requestsSince(from, f), slotRequests(f, {1, 2, 3}));
        std::vector<std::string> expected;
        for (int n = 1; n <= 3; ++n)
            expected.push_back(std::string("FailedShow/") + f.adType + "/" + mainId(f.kind, n));
        EXPECT_EQ(adEvents(), expected);
        EXPECT_EQ(
            countSince(from, std::string(f.status) + " ad2 failed to load with error: No fill."),
            1u);
    }
}

TEST_F(Slots, AnEmptyHandedShowRequestsAgainAndSaysSo) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Options o;
        // A latency of 60 s far exceeds the 3 s that startNetworks() runs, so the start-up loads
        // are still pending when the show is called.
        o.config = withUnit(baseConfig(), "main", "*", {{"latency", 60}}); // nothing arrives
        startNetworks(o);
        const size_t from = mark();
        std::invoke(f.show, *controller);
        // No frame has run since the show, so both lines must come from within the call itself.
        // The broad "Requesting " prefix also catches a request of some other format.
        EXPECT_EQ(linesStarting(from, {f.notReady, "Requesting "}),
                  (Lines{f.notReady, f.askedFor}));
        EXPECT_EQ(adEvents(), f.emptyShow.empty() ? Lines{} : Lines{f.emptyShow});
    }
}

TEST_F(Slots, LoadFailuresAndOpeningsReportTheFormatsAdType) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Options o;
        // With slot 1 failing, the chain moves to slot 2, so one run yields both a load failure
        // and an opening with different unit ids.
        o.config = failing(baseConfig(), f.kind, {1});
        startNetworks(o);
        std::invoke(f.show, *controller);
        // Two frames let the ad's callbacks arrive but stay far below its 2 s until closing, so
        // ShowingAd is still true below.
        step(2);
        Lines expected{std::string("FailedShow/") + f.adType + "/" + mainId(f.kind, 1),
                       std::string("Clicked/") + f.adType + "/" + mainId(f.kind, 2)};
        // Of the four, only the rewarded format's paid event pays and says so.
        if (f.show == &GoogleAdMobController::ShowRewardedAd)
            expected.push_back("RewardReceived/RewardedVideo/" + mainId(f.kind, 2));
        EXPECT_EQ(adEvents(), expected);
        EXPECT_TRUE(controller->ShowingAd);
        EXPECT_TRUE(loggedSince(0, std::string(f.status) + " ad2 opening."));
    }
}

// The one-time fallback of the two interstitial formats: a show that found nothing ready lets the
// second network try once when slot 1 then fails, and never again along the chain.
TEST_F(Slots, AnInterstitialThatWasNotReadyFallsBackToTheSecondNetworkOnce) {
    // The states of the facade at the time of the show: complete, without its static Instance, or
    // without the second network's adapter.
    enum class Facade { Present, NoInstance, NoAdapter };
    struct Case {
        const char* name;
        Facade facade;
        size_t secondShows;
        std::initializer_list<int> requested;
    };
    const Case cases[] = {
        {"the second network is asked once, then slots 2 and 3", Facade::Present, 1, {1, 2, 3}},
        {"without the facade the fallback is skipped", Facade::NoInstance, 0, {1, 2, 3}},
        {"a facade without adapter stops the chain with an error", Facade::NoAdapter, 0, {1}},
    };
    // Only the interstitial and image interstitial rows have this fallback.
    for (int fi = 0; fi < 2; ++fi) {
        const Family& f = kFamilies[fi];
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            Options o;
            o.config = failing(baseConfig(), f.kind, {1, 2, 3});
            startNetworks(o);
            // The three start-up failures must not have raised the flag: it belongs to a show that
            // found nothing. The second network must be ready too, or a count of 0 shows would
            // prove nothing.
            ASSERT_FALSE(controller->CallAd);
            ASSERT_TRUE(second->isInterstitialReady());
            // start() builds a new world and facade for the next case, so neither change needs
            // undoing.
            if (c.facade == Facade::NoInstance) RemoteValues::Instance.reset();
            if (c.facade == Facade::NoAdapter) facade->ISManager = nullptr;
            // The start-up chain has already requested and failed its three slots. Both offsets
            // leave that out, one counting log lines and the other ad events.
            const size_t from = mark();
            const size_t events = adEvents().size();
            std::invoke(f.show, *controller);
            EXPECT_TRUE(controller->CallAd);
            EXPECT_TRUE(controller->ShowingAd);
            run(3);
            EXPECT_EQ(requestsSince(from, f), slotRequests(f, c.requested));
            EXPECT_EQ(countSince(from, "ad: second-network interstitial shown"), c.secondShows);
            // The failure of slot 1 uses up the flag in each case, even where the missing adapter
            // ends the chain with an error. That is why slots 2 and 3 don't ask the second network
            // again.
            EXPECT_FALSE(controller->CallAd);
            EXPECT_EQ(errorsSince(from), c.facade == Facade::NoAdapter);
            // The show's own event has an empty placement and comes first, followed by one event
            // per failed slot. Without the adapter that is just the one for slot 1.
            Lines expected{"FailedShow/Interstitial/"};
            for (int n : c.requested)
                expected.push_back("FailedShow/Interstitial/" + mainId(f.kind, n));
            EXPECT_EQ(eventsSince(events), expected);
        }
    }
}

TEST_F(Slots, ASlotOneAdLoadedAfterAnEmptyHandedShowIsOnlyHeld) {
    Options o;
    o.config = withUnit(baseConfig(), "main", mainId("interstitial", 1), {{"latency", 1.0}});
    start(o);
    // Stops at the frame that sends the request, leaving its 1 s latency to run, so the show below
    // finds no ad.
    ASSERT_TRUE(runUntil([&] { return loggedSince(0, "Requesting Admob Interstitial ad1."); }));
    controller->ShowInterstitialAd(); // the start-up load has not arrived yet
    EXPECT_TRUE(controller->CallAd);
    run(3);
    // One load comes from the start-up and one from the show's own request; both arrive within the
    // 3 s.
    EXPECT_EQ(countSince(0, "Admob Interstitial ad1 loaded."), 2u);
    EXPECT_EQ(onScreen(), "");
    // Slot 1 didn't fail, so nothing uses up CallAd. Both flags stay raised although no ad is on
    // screen, and the next show must work regardless.
    EXPECT_TRUE(controller->CallAd);
    EXPECT_TRUE(controller->ShowingAd);
    EXPECT_EQ(countSince(0, "ad: second-network interstitial shown"), 0u);
    controller->ShowInterstitialAd();
    EXPECT_EQ(onScreen(), "main interstitial main-interstitial-1");
}

TEST_F(Slots, AClosedInterstitialReloadsItsOwnSlot) {
    struct Case {
        int slot; // the slot that holds the ad (the ones before it fail)
        std::string closedLine;
        bool callAdAfter;
    };
    // CallAd ends up false after slot 1 and true after slots 2 and 3. Slot 3's closing line has no
    // number, so the text is given per case instead of being built from the slot.
    const Case cases[] = {
        {1, "Admob Interstitial ad1 closed.", false},
        {2, "Admob Interstitial ad2 closed.", true},
        {3, "Admob Interstitial ad closed.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Options o;
        o.config = baseConfig();
        // For slot 3 this fails slots 1 and 2, so the start-up chain comes to rest with slot 3's
        // ad held.
        for (int n = 1; n < c.slot; ++n) o.config = failing(o.config, "interstitial", {n});
        startNetworks(o);
        controller->ShowInterstitialAd();
        ASSERT_EQ(onScreen(), "main interstitial " + mainId("interstitial", c.slot));
        const size_t from = mark();
        // The sandbox closes the ad by itself after 2 s, well within runUntil's limit of 20 s.
        ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
        step(2);
        const std::string again = "Requesting Admob Interstitial ad" + std::to_string(c.slot) + ".";
        // The list checks order and number together: the closing line first, then a single request
        // for the same slot, not for slot 1.
        EXPECT_EQ(linesStarting(from, {c.closedLine, "Requesting Admob Interstitial"}),
                  (Lines{c.closedLine, again}));
        EXPECT_EQ(controller->CallAd, c.callAdAfter);
        EXPECT_TRUE(controller->ShowingAd); // until 0.8 s after the close
        run(1);
        EXPECT_FALSE(controller->ShowingAd);
    }
}

TEST_F(Slots, AFailedShowMovesOnAndLowersTheFlags) {
    struct Case {
        int slot;
        bool callAdAfter;
        std::string next; // the request that follows, "" for none
    };
    const Case cases[] = {
        {1, false, "Requesting Admob Interstitial ad2."},
        {2, true, "Requesting Admob Interstitial ad3."},
        {3, true, ""}, // the chain ends; the flag falls all the same, nothing being on screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Options o;
        o.config = baseConfig();
        for (int n = 1; n < c.slot; ++n) o.config = failing(o.config, "interstitial", {n});
        // Only showError is set for this unit; it still loads under the "*" settings and fails
        // when it is shown.
        o.config = withUnit(o.config, "main", mainId("interstitial", c.slot),
                            {{"showError", "Ad expired."}});
        startNetworks(o);
        const size_t from = mark();
        controller->ShowInterstitialAd();
        EXPECT_TRUE(controller->ShowingAd);
        // The failure arrives in a later frame, so ShowingAd is true right after the call and
        // false here. Unlike after a close, it falls within two frames, not after 0.8 s.
        step(2);
        const std::string failed = "Admob Interstitial ad" + std::to_string(c.slot) +
                                   " failed to show with error: Ad expired.";
        Lines expected{failed};
        if (!c.next.empty()) expected.push_back(c.next);
        // For slot 2 this is the ad2 failure followed by the request for ad3; for slot 3 the
        // failure stands alone.
        EXPECT_EQ(linesStarting(from, {failed, "Requesting Admob Interstitial"}), expected);
        EXPECT_FALSE(controller->ShowingAd);
        EXPECT_EQ(controller->CallAd, c.callAdAfter);
    }
}

TEST_F(Slots, TheRewardedAdPaysThroughItsPaidEventOnly) {
    struct Case {
        const char* name;
        bool paid;     // the unit reports a paid event
        int given;     // rewards handed to the receiver
        bool received; // a RewardReceived event was sent
    };
    const Case cases[] = {
        {"the paid event hands out the reward", true, 1, true},
        {"without a paid event nothing is paid", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.config = baseConfig();
        // The null in the format settings overrides the paid entry of the "*" unit. The update
        // merges, so the format's reward entry stays and the network still grants it.
        if (!c.paid) o.config = withFormat(o.config, "main", "rewarded", {{"paid", nullptr}});
        startNetworks(o);
        const size_t from = mark();
        controller->ShowRewardedAd();
        EXPECT_TRUE(controller->ShowingAd);
        ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
        step(2);
        EXPECT_EQ(rewardsGiven(), c.given);
        // The grant is logged in both cases, yet the receiver gets a reward only in the first. The
        // network's reward callback must therefore not pay, or a paid ad would count twice.
        EXPECT_EQ(countSince(from, "Admob Rewarded ad granted a reward: 1"), 1u);
        Lines events{"Clicked/RewardedVideo/" + mainId("rewarded", 1)};
        if (c.received) events.push_back("RewardReceived/RewardedVideo/" + mainId("rewarded", 1));
        EXPECT_EQ(adEvents(), events);
    }
}

TEST_F(Slots, RewardedFormatsKeepTheirHeldAdWhenRequestingAgain) {
    startNetworks();
    // These handles keep the old ads within reach, so their state can be checked after the
    // controller has moved on.
    auto rewarded = controller->rewardedAd;
    auto interstitial = controller->interstitialAd;
    ASSERT_TRUE(rewarded && interstitial);
    controller->RequestAndLoadRewardedAd3();
    controller->RequestAndLoadInterstitialAd2();
    // A new request leaves the held rewarded ad usable but destroys the held interstitial at once,
    // before its successor has loaded.
    EXPECT_FALSE(rewarded->destroyed());
    EXPECT_TRUE(interstitial->destroyed());
    EXPECT_EQ(controller->interstitialAd, interstitial); // kept until a new load succeeds
    run(1);
    // One second covers the 0.25 s load, whose success replaces the destroyed ad in the field.
    EXPECT_NE(controller->interstitialAd, interstitial);
    // The destroy operations leave an already destroyed ad alone and keep the field.
    controller->DestroyInterstitialAd();
    controller->DestroyInterstitialAd();
    EXPECT_TRUE(controller->interstitialAd->destroyed());
    EXPECT_FALSE(controller->interstitialAd->canShow());
}

} // namespace
} // namespace fl::adstest
