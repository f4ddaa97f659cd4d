// The game's reward dispatcher on the real advert code: what a rewarded video pays, and when.
#include "game/screens/OnRewardedComplete.h"
#include "game/screens/ScreenTypes.h"
#include "tests/ads/AdsFixture.h"

namespace fl::adstest {
namespace {

class RewardedVideoPay : public AdsFixture {
  public:
    RewardedVideoPay() { registerScreenTypes(); }
    void addReceiver(SceneObject& ads) override { ads.add<OnRewardedComplete>(); }
};

TEST_F(RewardedVideoPay, AnEarnedVideoPaysOnceWhileTheFlagIsUp) {
    using Show = void (*)(RewardedVideoPay&);
    struct Case {
        const char* name;
        bool secondHasVideo; // the second network fills (otherwise the main network stands in)
        bool paidEvent;      // the main network's unit reports a paid event
        int freeCash;        // the flag when the video plays
        int earning;         // coins after it
        int freeCashAfter;
        Show show;
    };
    const Show video = [](RewardedVideoPay& t) { t.facade->ShowRewardedVideo(); };
    const Show mainAd = [](RewardedVideoPay& t) { t.controller->ShowRewardedAd(); };
    const Case cases[] = {
        {"the second network's video", true, true, 1, 500, 0, video},
        {"the main network standing in", false, true, 1, 500, 0, video},
        {"the main network's own rewarded ad", true, true, 1, 500, 0, mainAd},
        {"the main network without a paid event", true, false, 1, 0, 1, mainAd},
        {"the flag is down: nothing is paid", true, true, 0, 0, 0, mainAd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        if (!c.secondHasVideo)
            o.config = withFormat(o.config, "second", "rewarded-video", {{"fill", 0}});
        if (!c.paidEvent) o.config = withFormat(o.config, "main", "rewarded", {{"paid", nullptr}});
        startNetworks(o);
        prefs->setString("R", "Single");
        prefs->setInt("FreeCash", c.freeCash);
        prefs->setInt("TotalEarning", 0);
        c.show(*this);
        ASSERT_TRUE(runUntil([&] { return !screen->fullScreenAdShowing(); }));
        step(2);
        EXPECT_EQ(prefs->getInt("TotalEarning"), c.earning);
        EXPECT_EQ(prefs->getInt("FreeCash"), c.freeCashAfter);
    }
}

} // namespace
} // namespace fl::adstest
