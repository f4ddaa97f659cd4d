/*
 * Checks how a scene switch behaves while a loading window shows it, using two small scenes
 * written to a temporary folder. SetUp builds the world, loads "From" and runs a frame so that the
 * loader's static instance is alive. The tests then call LoadLevel or CancelOperation, step frames
 * and judge the outcome by the label, the bar, the active scene and the log. The accessors go
 * through that instance, so they are meant for the time in which "From" still holds the loader.
 */
#include "game/state/LoadingManager.h"
#include "StateFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace fl::test {
namespace {

// "From" holds a loader with its window, bar and label; "To" is a one-object target.
class LoadingManagerTest : public StateFixture {
  protected:
    void SetUp() override {
        writeScene("from.json", R"({"scene": "From", "objects": [
          {"id": "loader", "components": [{"type": "LoadingManager", "fields": {
             "loadingBar": "bar", "LoadingWindow": "window", "loadingText": "label"}}]},
          {"id": "window", "active": false},
          {"id": "bar", "parent": "window", "components": [{"type": "Image", "fields": {"fillAmount": 0}}]},
          {"id": "label", "parent": "window", "components": [{"type": "Label", "fields": {"text": "start"}}]}]})");
        writeScene("to.json", R"({"scene": "To", "objects": [{"id": "arrived"}]})");
        start();
        scenes->loadScene("From");
        world.frame(kDt);
        ASSERT_EQ(scenes->activeSceneName(), "From");
        ASSERT_TRUE(LoadingManager::instance.alive());
    }
    LoadingManager& loader() { return LoadingManager::instance.get(); }
    Image& bar() { return loader().loadingBar.get(); }
    Label& label() { return loader().loadingText.get(); }
};

// The label follows the bar up to 90 %, then reads 100 % once the bar is full, never a number
// between.
TEST_F(LoadingManagerTest, LabelShowsZeroAtTheCallAndOneHundredWithTheFullBar) {
    loader().LoadLevel("To", "From");
    EXPECT_EQ(label().text, "0 %");
    EXPECT_TRUE(loader().LoadingWindow->activeSelf());
    EXPECT_EQ(loader().loadingSceneName, "To");
    EXPECT_EQ(loader().unloadSceneName, "From");
    int highest = 0;
    while (scenes->activeSceneName() == "From" && world.time().time < 10) {
        world.frame(kDt);
        // The frame that switches scenes can take the loader with it, so the label and bar must
        // not be read before this check.
        if (!LoadingManager::instance.alive()) break;
        const std::string& t = label().text;
        ASSERT_TRUE(t.ends_with(" %")) << t;
        const int shown = std::stoi(t);
        EXPECT_TRUE(shown <= 90 || shown == 100) << t;
        if (bar().fillAmount >= 1) {
            EXPECT_EQ(shown, 100) << "a full bar";
        }
        highest = std::max(highest, shown);
    }
    // The loop also passes if the label never gets past 90, so this line is what proves that 100
    // was shown.
    EXPECT_EQ(highest, 100);
}

TEST_F(LoadingManagerTest, BarAlreadyAtNinetyLeavesTheLabelAlone) {
    struct Case {
        float fill;
        bool changes;
    } cases[] = {{0.9f, false}, {0.95f, false}, {0.5f, true}};
    // No frame runs inside the loop, so the label shows just what LoadLevel does within the call
    // itself.
    for (auto c : cases) {
        bar().setFillAmount(c.fill);
        label().setText("untouched");
        loader().LoadLevel("To", "From");
        EXPECT_EQ(label().text != "untouched", c.changes) << c.fill;
        // Undoes the call's effects, so that its load, bar tween or sequence can't disturb the
        // next case.
        scenes->unloadSceneAsync("To");
        world.get<Tweens>().kill(bar());
        loader().stopAllSequences();
    }
}

TEST_F(LoadingManagerTest, ReadyTargetStillSwitchesOnlyAfterTheThreeSecondFill) {
    const double called = world.time().time;
    loader().LoadLevel("To", "From");
    double took = runUntilScene("To");
    // runUntilScene gives -1 when its time limit passes, which this turns into a failure.
    ASSERT_GT(took, 0);
    EXPECT_GE(world.time().time - called, 3.0);
    EXPECT_LT(world.time().time - called, 3.2);
    EXPECT_NE(world.find("arrived"), nullptr);
    EXPECT_TRUE(Log::contains("scene \"To\" loaded"));
}

TEST_F(LoadingManagerTest, MissingBarStopsTheCallWithALoggedError) {
    loader().loadingBar = nullptr;
    world.guard(&loader(), "LoadLevel", [&] { loader().LoadLevel("To", "From"); });
    EXPECT_TRUE(Log::contains("error: LoadingManager.LoadLevel: missing reference"));
    // Longer than the three-second fill, so a switch still under way would show by now.
    run(5);
    EXPECT_EQ(scenes->activeSceneName(), "From");
}

TEST_F(LoadingManagerTest, CancelOperationGoesBackToTheSceneItCameFrom) {
    loader().LoadLevel("To", "From");
    while (!loader().operation && world.time().time < 5) world.frame(kDt);
    ASSERT_TRUE(loader().operation); // the background load has started
    ASSERT_EQ(scenes->activeSceneName(), "From");
    // SetUp has already loaded "From", so without the clear an old log line could satisfy the
    // check for a fresh load below.
    Log::clear();
    loader().CancelOperation();
    run(2);
    EXPECT_EQ(scenes->activeSceneName(), "From");
    EXPECT_TRUE(Log::contains("scene \"From\" loaded")); // loaded afresh
    EXPECT_FALSE(Log::contains("scene \"To\" loaded"));
}

} // namespace
} // namespace fl::test
