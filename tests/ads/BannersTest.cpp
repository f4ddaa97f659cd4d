// The standard banner and the loading ad (the medium rectangle) of the main network.
#include "AdsFixture.h"

namespace fl::adstest {
namespace {

using Lines = std::vector<std::string>;

class Banners : public AdsFixture {
  public:
    // Layers one override per slot on the base config, setting fill to 0 for the unit id that
    // mainId makes from the kind and the number. An empty list returns the base config as it is.
    // The kind is a parameter so that the loading ad's test can share this with "square".
    json failingBanners(std::initializer_list<int> slots, const char* kind = "banner") {
        json c = baseConfig();
        for (int n : slots) c = withUnit(c, "main", mainId(kind, n), {{"fill", 0}});
        return c;
    }
    // Reads the network's own log lines, so the order is that of the requests it received. The
    // prefix is 11 characters long, and the id runs from there to the next space: "ad: banner
    // main-banner-1 requested" gives "main-banner-1". The filter on " requested" is needed because
    // failure lines begin with the same prefix.
    Lines bannerRequests(size_t from) const {
        Lines out;
        for (auto& l : linesStarting(from, {"ad: banner "}))
            if (l.find(" requested") != std::string::npos)
                out.push_back(l.substr(11, l.find(' ', 11) - 11));
        return out;
    }
};

TEST_F(Banners, AFailedBannerMovesToTheNextIdentifierForTheRestOfTheRun) {
    struct Case {
        const char* name;
        std::initializer_list<int> failing;
        Lines tried;        // unit ids requested by the first request, in order
        Lines failedEvents; // placements of the FailedShow/Banner events
        bool allFailed;     // "Failed to load all Admob Banners."
        int index;          // currentBanner afterwards
        Lines laterTried;   // what a later request tries
    };
    // A failure event names the identifier that is current after the move, not the one that
    // failed. With all three failing, the first failure reports main-banner-2, the second
    // main-banner-3, and the third has nowhere to go, so main-banner-3 is reported again and the
    // zero-based index stays at 2.
    const Case cases[] = {
        {"the first fails, the second loads",
         {1},
         {"main-banner-1", "main-banner-2"},
         {"main-banner-2"},
         false,
         1,
         {"main-banner-2"}},
        {"all three fail",
         {1, 2, 3},
         {"main-banner-1", "main-banner-2", "main-banner-3"},
         {"main-banner-2", "main-banner-3", "main-banner-3"},
         true,
         2,
         {"main-banner-3"}},
        {"the first loads", {}, {"main-banner-1"}, {}, false, 0, {"main-banner-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.config = failingBanners(c.failing);
        // Each case needs its own start: the last one expects index 0 and no events, although the
        // case before it ended at index 2 with three events.
        startNetworks(o);
        size_t from = mark();
        facade->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
        run(3);
        EXPECT_EQ(bannerRequests(from), c.tried);
        Lines placements;
        for (auto& e : adEvents()) placements.push_back(e);
        Lines expected;
        for (auto& p : c.failedEvents) expected.push_back("FailedShow/Banner/" + p);
        // The whole list is compared, so a surplus event fails the test just as a missing one
        // does.
        EXPECT_EQ(placements, expected);
        EXPECT_EQ(loggedSince(from, "Failed to load all Admob Banners."), c.allFailed);
        EXPECT_EQ(controller->currentBanner, c.index);
        // Every retry kept the size and position of the request.
        ASSERT_TRUE(controller->bannerView);
        EXPECT_EQ(controller->bannerView->size(), AdSize::smartBanner());
        EXPECT_EQ(controller->bannerView->position(), AdPosition::Bottom);

        // The new mark keeps the retries above out of the comparison. The later request starts at
        // the index the earlier one reached; after three failures that means a single try of
        // main-banner-3, with no return to the first identifier.
        from = mark();
        facade->ShowBannerTop();
        run(2);
        EXPECT_EQ(bannerRequests(from), c.laterTried);
        EXPECT_EQ(controller->bannerView->size(), AdSize::banner());
        EXPECT_EQ(controller->bannerView->position(), AdPosition::Top);
    }
}

// No frame runs between the first and second requests, so the first views are replaced while their
// loads are still pending. The test keeps its own pointers to them, because the controller's
// fields have moved on by the time destroyed() is asked.
TEST_F(Banners, ANewRequestReplacesTheViewOfItsKind) {
    startNetworks();
    facade->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
    facade->ShowLoadingAd();
    auto firstBanner = controller->bannerView;
    auto firstSquare = controller->SquarebannerView;
    facade->ShowBanner(AdSize::banner(), AdPosition::Top);
    facade->ShowLoadingAd();
    run(1);
    EXPECT_TRUE(firstBanner->destroyed());
    EXPECT_TRUE(firstSquare->destroyed());
    const auto views = main->banners();
    // The size is asserted before the two elements are indexed. Their order is that of the second
    // pair of requests, banner first.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0], controller->bannerView);
    EXPECT_EQ(views[1], controller->SquarebannerView);
    EXPECT_TRUE(controller->bannerView->visible());
    EXPECT_EQ(countSince(0, "Admob Banner ad loaded."), 1u); // the replaced one never reports
}

TEST_F(Banners, TheLoadingAdSitsWhereItsPositionSays) {
    struct Case {
        int value;
        AdPosition placed;
        int x, y;
    };
    // The number is cast to the enum, which lets the table try -1 as well. Coordinates count for
    // Custom alone; the zeros in the other rows are fillers that are not compared.
    const Case cases[] = {
        {0, AdPosition::TopLeft, 0, 0},    {1, AdPosition::TopRight, 0, 0},
        {2, AdPosition::BottomLeft, 0, 0}, {3, AdPosition::BottomRight, 0, 0},
        {4, AdPosition::Center, 0, 0},     {5, AdPosition::Custom, 25, 65},
        {6, AdPosition::TopLeft, 0, 0}, // CenterRight is not on the right
        {7, AdPosition::BottomLeft, 0, 0}, {-1, AdPosition::BottomLeft, 0, 0},
    };
    // One start serves all rows because the position is read at each request, and size and
    // position can be checked on the new view without running a frame.
    startNetworks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        controller->squareBannerPos = static_cast<SquareBannerPosition>(c.value);
        facade->ShowLoadingAd();
        const auto& v = *controller->SquarebannerView;
        EXPECT_EQ(v.size(), AdSize::mediumRectangle());
        EXPECT_EQ(v.position(), c.placed);
        if (c.placed == AdPosition::Custom) {
            EXPECT_EQ(v.x(), c.x);
            EXPECT_EQ(v.y(), c.y);
        }
    }
}

TEST_F(Banners, TheLoadingAdFallsBackWithoutAnalytics) {
    Options o;
    // Both square units fail here. The chain is two long, so two requests and two failures lead to
    // the final line, and the index ends at 1. Unlike a banner's failures, these send no ad event.
    o.config = failingBanners({1, 2}, "square");
    startNetworks(o);
    const size_t from = mark();
    facade->ShowLoadingAd();
    run(3);
    EXPECT_EQ(linesStarting(from, {"Square Banner ad", "Failed to load all"}),
              (Lines{"Square Banner ad failed to load with error: No fill.",
                     "Square Banner ad failed to load with error: No fill.",
                     "Failed to load all Sqaure banners."}));
    EXPECT_EQ(countSince(from, "Requesting Square Banner ad."), 2u);
    EXPECT_EQ(controller->currentSquareBanner, 1);
    EXPECT_TRUE(adEvents().empty());
}

TEST_F(Banners, AnEmptyIdentifierListFailsAfterTheOldViewWent) {
    startNetworks();
    facade->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
    auto old = controller->bannerView;
    // The list is emptied after a banner is up, so the next request has an old view to remove but
    // no identifier to use. The old view is destroyed before the identifier is looked up, and the
    // field is assigned after that, which is why it still points at the destroyed view.
    controller->Admob_Banner_Ids.clear();
    const size_t from = mark();
    world->callOp(*facade, "ShowBannerTop");
    EXPECT_TRUE(errorsSince(from));
    EXPECT_TRUE(old->destroyed());
    EXPECT_EQ(controller->bannerView, old);
}

TEST_F(Banners, AnOpenedBannerPageReportsAClickWithTheCurrentIdentifier) {
    Options o;
    // Failing the first unit moves the index to 1, so an event that named the first identifier
    // instead of the current one would show up below.
    o.config = failingBanners({1});
    startNetworks(o);
    facade->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
    run(2);
    ASSERT_TRUE(controller->bannerView->visible());
    const size_t from = mark();
    controller->bannerView->click();
    step(3);
    EXPECT_EQ(linesStarting(from, {"Admob Banner ad"}),
              (Lines{"Admob Banner ad recorded a click.", "Admob Banner ad opening."}));
    EXPECT_EQ(adEvents(),
              (Lines{"FailedShow/Banner/main-banner-2", "Clicked/Banner/main-banner-2"}));
    // The page holds the screen like any full-screen ad, and its close brings the app back.
    EXPECT_EQ(onScreen(), "main banner main-banner-2");
    // Nothing in the test closes the page; it waits for the page to end, then gives the close
    // report two steps to reach the controller.
    ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
    step(2);
    EXPECT_TRUE(loggedSince(from, "Admob Banner ad closed."));
}

TEST_F(Banners, StatusLinesOfALoadedBanner) {
    startNetworks();
    const size_t from = mark();
    facade->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
    facade->ShowLoadingAd();
    run(2);
    // Both kinds are requested together and their lines may mix in the log. Filtering by prefix
    // gives the order within one kind: request, load, impression, paid event.
    EXPECT_EQ(linesStarting(from, {"Admob Banner", "Requesting Admob Banner"}),
              (Lines{"Requesting Admob Banner ad.", "Admob Banner ad loaded.",
                     "Admob Banner ad recorded an impression.",
                     "Admob Banner ad received a paid event. (currency: USD, value: 1200"}));
    EXPECT_EQ(linesStarting(from, {"Square Banner", "Requesting Square"}),
              (Lines{"Requesting Square Banner ad.", "Square Banner ad loaded.",
                     "Square Banner ad recorded an impression.",
                     "Square Banner ad received a paid event. (currency: USD, value: 1200"}));
}

TEST_F(Banners, AFailureReportedByAViewThatIsGoneMovesNothing) {
    // The network raised the failure, and the screen replaced or hid the view before the
    // report reached the main loop.
    struct Case {
        const char* name;
        bool square;
        bool hide; // HideBanner / HideLoadingAd instead of a new request
    };
    const Case cases[] = {
        {"banner replaced", false, false},
        {"banner hidden", false, true},
        {"loading ad replaced", true, false},
        {"loading ad hidden", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startNetworks();
        const char* name = c.square ? "Square Banner" : "Admob Banner";
        const std::string unit = c.square ? "main-square-1" : "main-banner-1";
        auto request = [&] {
            if (c.square)
                facade->ShowLoadingAd();
            else
                facade->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
        };
        // This fails one fill, not the unit: the replacement request below asks for the same unit
        // and loads.
        main->failNextFill();
        const size_t from = mark();
        request();
        auto first = c.square ? controller->SquarebannerView : controller->bannerView;
        // The wait ends at the network's own failure line, and the next assertion checks that the
        // controller's line is not there yet. Between those two lines lies the gap under test;
        // without it the failure would be handled before the view is replaced or hidden.
        ASSERT_TRUE(runUntil(
            [&] { return loggedSince(from, "ad: banner " + unit + " failed to load: No fill."); }));
        ASSERT_FALSE(
            loggedSince(from, std::string(name) + " ad failed to load with error: No fill."))
            << "the report must still be on its way";
        if (!c.hide) {
            request();
        } else if (c.square) {
            facade->HideLoadingAd();
        } else {
            facade->HideBanner();
        }
        run(2);
        // Had the late report counted, the index of that kind would be 1 and, for a banner, a
        // FailedShow event would have been sent.
        EXPECT_EQ(controller->currentBanner, 0);
        EXPECT_EQ(controller->currentSquareBanner, 0);
        EXPECT_FALSE(
            loggedSince(from, std::string(name) + " ad failed to load with error: No fill."));
        EXPECT_TRUE(adEvents().empty());
        const auto live = main->banners();
        if (c.hide) {
            EXPECT_TRUE(live.empty()) << "a hidden banner stays hidden";
        } else {
            auto second = c.square ? controller->SquarebannerView : controller->bannerView;
            EXPECT_NE(second, first);
            ASSERT_EQ(live.size(), 1u);
            EXPECT_EQ(live[0], second);
            EXPECT_TRUE(second->visible()) << "the new view was left alone";
            // The second view still uses the first identifier, which shows that the failure did
            // not advance the chain.
            EXPECT_EQ(second->unitId(), unit);
        }
    }
}

} // namespace
} // namespace fl::adstest
