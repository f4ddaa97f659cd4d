/*
 * Checks the first screens of the game: the privacy panel on a first launch, the one-second wait
 * before the garage scene, and the choice between cutscene and game objects there. Stored
 * preferences steer both, so tests set them before the scene is entered.
 */
#include "game/state/Splash.h"
#include "StateFixture.h"
#include "game/state/gamestarter.h"

namespace fl::test {
namespace {

class SplashTest : public StateFixture {
  protected:
    void SetUp() override {
        writeScene("splash.json", R"({"scene": "Splash", "objects": [
          {"id": "splash", "components": [{"type": "Splash", "fields": {
             "privacyPanal": "panel", "privacyAddress": "https://privacy.test/policy"}}]},
          {"id": "panel", "active": false}]})");
        writeScene("garage.json", R"({"scene": "Vehicle Selection", "objects": [
          {"id": "starter", "components": [{"type": "gamestarter", "fields": {
             "cutSceneThings": ["cut1", "cut2"], "gameThings": ["game"]}}]},
          {"id": "cut1", "active": false}, {"id": "cut2", "active": false},
          {"id": "game", "active": false}]})");
    }
    void enterSplash() {
        start();
        scenes->loadScene("Splash");
        world.frame(kDt);
    }
    // Also false when no Splash component exists, for instance after the scene has changed.
    bool panelShown() {
        auto* s = world.findComponent<Splash>();
        return s && s->privacyPanal->activeSelf();
    }
};

TEST_F(SplashTest, FirstLaunchShowsThePanelAndWritesFirstStartAtOnce) {
    enterSplash();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(prefs->getInt("FirstStart", 0), 1);
    run(5); // the panel stays until accepted
    EXPECT_EQ(scenes->activeSceneName(), "Splash");
    world.findComponent<Splash>()->StartGame();
    double took = runUntilScene("Vehicle Selection");
    // The second is counted from StartGame, not from the five seconds spent at the panel.
    EXPECT_GE(took, 1.0);
    EXPECT_LT(took, 1.1);
}

TEST_F(SplashTest, LaterLaunchGoesOnAfterOneSecondWithoutThePanel) {
    prefs->setInt("FirstStart", 1); // quit at the panel last time
    enterSplash();
    EXPECT_FALSE(panelShown());
    double took = runUntilScene("Vehicle Selection");
    // The wait began during enterSplash's frame, before the measuring did, so up to two frames may
    // be missing: 1 - 2/60 is about 0.967 s.
    EXPECT_GE(took, 1.0 - 2 * kDt);
    EXPECT_LT(took, 1.1);
}

TEST_F(SplashTest, PrivacyPolicyOpensTheConfiguredAddress) {
    enterSplash();
    world.findComponent<Splash>()->OnClickPrivacyPolicy();
    ASSERT_EQ(device.openedAddresses().size(), 1u);
    EXPECT_EQ(device.openedAddresses()[0], "https://privacy.test/policy");
    EXPECT_TRUE(Log::contains("open address: https://privacy.test/policy"));
}

TEST_F(SplashTest, FirstRunSwitchShowsTheCutsceneSetOnceThenTheGameSet) {
    // A stored 1 selects the game set; 0 and 7 both select the cutscene set and leave 1 behind.
    struct Case {
        int firstTime;
        bool cut, game;
        int after;
    } cases[] = {{0, true, false, 1}, {7, true, false, 1}, {1, false, true, 1}};
    for (auto c : cases) {
        StateFixture::SetUp();
        prefs->setInt("FirstTime", c.firstTime);
        // The world and its layers are built once and shared by the three cases.
        if (!scenes) start();
        scenes->loadScene("Vehicle Selection");
        world.frame(kDt);
        world.frame(kDt);
        // Both sets are in the scene file as inactive objects, so being found here means having
        // been activated.
        EXPECT_EQ(world.find("cut1") != nullptr, c.cut) << c.firstTime;
        EXPECT_EQ(world.find("cut2") != nullptr, c.cut) << c.firstTime;
        EXPECT_EQ(world.find("game") != nullptr, c.game) << c.firstTime;
        EXPECT_EQ(prefs->getInt("FirstTime", 0), c.after);
    }
}

} // namespace
} // namespace fl::test
