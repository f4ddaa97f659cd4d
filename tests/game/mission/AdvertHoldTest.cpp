// The game under a full-screen advert: the level selection's interstitial over the loader, or
// an advert over the mission's first frame. While it is up the game stands still; once it
// closes, level 1's opening plays from its first frame, exactly as long as without an advert.
#include "ads/RemoteValues.h"
#include "game/mission/GamePlayManager.h"
#include "game/mission/UIManager.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/game/screens/MenuGame.h"

#include <filesystem>
#include <fstream>

namespace fl::test {
namespace {

enum class Advert { None, OverTheLoader, OverTheFirstFrame };

// Real seconds from the moment the game is the player's again (the click without an advert,
// the advert's close with one) to the mission's load, and from the load to the player's control.
struct Timeline {
    double toLoad = -1, toControl = -1;
    double heldFor = 0;    // real seconds the advert stayed up
    double sceneMoved = 1; // scaled seconds the game ran while it was up
    float countdownAtUp = 0, countdownAtClose = 0;
};

class AdvertHold : public MenuGame {
  protected:
    double now() { return world().time().unscaledTime; }
    AdScreen& screen() { return world().get<MainAdNetwork>().screen(); }
    bool playerHasControl() {
        SceneObject* p = world().findWithTag("Player");
        return p && GamePlayManager::instance &&
               GamePlayManager::instance->rccCanvas->activeInHierarchy() &&
               p->get<VehicleController>().canControl;
    }
    template <class F> bool runUntil(F done, double limit) {
        const double end = now() + limit;
        while (now() < end) {
            game->frame(kDt);
            if (done()) return true;
        }
        return false;
    }
    // The advert stays up for `hold` seconds, then the player closes it.
    void holdAndClose(Timeline& t, double hold) {
        const double scaled = world().time().time;
        const float countdown = UIManager::instance ? UIManager::instance->mytime : 0;
        t.countdownAtUp = countdown;
        const double up = now();
        run(hold);
        t.heldFor = now() - up;
        t.sceneMoved = world().time().time - scaled;
        t.countdownAtClose = UIManager::instance ? UIManager::instance->mytime : 0;
        ASSERT_TRUE(screen().fullScreenAdShowing());
        ASSERT_TRUE(screen().closeShownAd());
    }

    Timeline play(Advert advert) {
        Timeline t;
        dataName = "data" + std::to_string(static_cast<int>(advert));
        // Every main-network interstitial fills and stays up until it is closed; the level
        // selection's image interstitial fills only where this run wants it over the loader,
        // and the second network's never (it is the fallback of an image that did not fill).
        std::filesystem::create_directories(tmp / dataName);
        const char* image = advert == Advert::OverTheLoader ? "1" : "0";
        std::ofstream patch(tmp / dataName / "adnetworks.json");
        patch << R"({"main": {"formats": {"interstitial": {"fill": 1, "closeAfter": 1000}},)"
              << R"( "units": {)";
        for (int n = 1; n <= 3; ++n)
            patch << (n > 1 ? ", " : "") << "\"main-image-interstitial-" << n
                  << "\": {\"fill\": " << image << "}";
        patch << R"(}}, "second": {"formats": {"interstitial": {"fill": 0}}}})";
        patch.close();
        start("Level Selection", [](PrefStore& p) { p.setInt("Vehicle", 1); });
        run(3); // the interstitials have loaded
        EXPECT_EQ(click("levelSelectionScript", "LevelButtonClicked", 1), "");
        EXPECT_EQ(screen().fullScreenAdShowing(), advert == Advert::OverTheLoader);
        if (advert == Advert::OverTheLoader) {
            holdAndClose(t, 6);
            EXPECT_EQ(sceneName(), "Level Selection") << "the loader waited under it";
        }
        double from = now();
        EXPECT_TRUE(runUntil([&] { return sceneName() == "Game Play"; }, 10));
        t.toLoad = now() - from;
        from = now();
        if (advert == Advert::OverTheFirstFrame) {
            RemoteValues::Instance->Show_Admob_Interstital();
            EXPECT_TRUE(runUntil([&] { return screen().fullScreenAdShowing(); }, 1));
            const double before = now() - from; // the frames the mission had before it
            holdAndClose(t, 6);
            from = now() - before;
        }
        // The kit's controls go for the opening (after 0.1 s) and come back at its end.
        EXPECT_TRUE(runUntil([&] { return !playerHasControl(); }, 2));
        EXPECT_TRUE(runUntil([&] { return playerHasControl(); }, 60));
        t.toControl = now() - from;
        EXPECT_FALSE(errorLogged()) << firstError();
        game.reset();
        return t;
    }
};

TEST_F(AdvertHold, LevelOnesOpeningPlaysWholeOnceTheAdvertCloses) {
    const Timeline plain = play(Advert::None);
    ASSERT_GT(plain.toControl, 5) << "the opening takes its time";
    for (Advert advert : {Advert::OverTheLoader, Advert::OverTheFirstFrame}) {
        SCOPED_TRACE(advert == Advert::OverTheLoader ? "over the loader" : "over the first frame");
        const Timeline t = play(advert);
        EXPECT_NEAR(t.heldFor, 6, 1e-6);
        EXPECT_EQ(t.sceneMoved, 0) << "the game's clock stood while the advert was up";
        EXPECT_EQ(t.countdownAtClose, t.countdownAtUp);
        // From the close on, the loader and the opening take what they take without an advert
        // (give or take the frames in which the network puts its advert up and takes it down).
        EXPECT_NEAR(t.toLoad, plain.toLoad, 3.5 * kDt);
        EXPECT_NEAR(t.toControl, plain.toControl, 3.5 * kDt);
    }
}

} // namespace
} // namespace fl::test
