/*
 * Drives scene changes by name through a SceneManager that lives in a World, and checks when the
 * switch happens and what survives it. The fixture enters "One" and then empties the hook list and
 * the log, so a test sees only its own effects. A load request leaves the current objects alone;
 * the change is made inside a later world_.frame(). Background loads also return a handle that
 * tells whether the load is reading, held, done, failed or abandoned. Results are read from that
 * handle, from lookups in the world, and from the order of hooks and log lines.
 */
#include "platform/scene/SceneManager.h"
#include "SceneTestTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/FrameTime.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace fl::scenetest {
namespace {

using test::kDt;

// Scenes "One" (a persistent keeper with a child, and a plain object), "Two", "Three", and a
// refused "Broken". File names differ from scene names on purpose.
class SceneManagerTest : public ::testing::Test {
  protected:
    SceneManagerTest() : assets_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        hooks().clear();
        registerSceneTestTypes();
        assets_.write("first.json", R"({"scene": "One", "objects": [
            {"id": "keeper", "persistent": true, "components": [{"type": "Probe"}]},
            {"id": "keeperChild", "parent": "keeper"},
            {"id": "plain", "components": [{"type": "Probe"}]}]})");
        assets_.write("second.json", R"({"scene": "Two", "objects": [
            {"id": "two", "components": [{"type": "Probe", "fields": {"label": "second"}}]}]})");
        assets_.write("third.json", R"({"scene": "Three", "objects": [{"id": "three"}]})");
        // `count` takes an integer, so the file is refused when its content is read, yet its scene
        // name is still indexed.
        assets_.write("broken.json", R"({"scene": "Broken", "objects": [
            {"id": "x", "components": [{"type": "Probe", "fields": {"count": "many"}}]}]})");
        // The files are written before the manager exists, so they are there whenever it looks
        // through the folder.
        scenes_ = &world_.add(std::make_unique<SceneManager>(assets_.dir()));
        ASSERT_TRUE(scenes_->loadScene("One"));
        world_.frame(kDt);
        ASSERT_EQ(scenes_->activeSceneName(), "One");
        hooks().clear();
        Log::clear();
    }

    // Counts log lines equal to the whole text, so a test can tell one load from none or two.
    int loadedLines(const std::string& name) const {
        auto lines = Log::lines();
        return static_cast<int>(
            std::count(lines.begin(), lines.end(), "scene \"" + name + "\" loaded"));
    }
    bool has(const std::string& name) const { return world_.find(name) != nullptr; }

    TempAssets assets_;
    World world_;
    // Borrowed: world_ owns the manager.
    SceneManager* scenes_ = nullptr;
};

TEST_F(SceneManagerTest, IndexesFilesByTheirSceneNames) {
    EXPECT_EQ(scenes_->sceneNames(), (std::vector<std::string>{"Broken", "One", "Three", "Two"}));
    EXPECT_TRUE(scenes_->hasScene("Two"));
    EXPECT_FALSE(scenes_->hasScene("second"));
    EXPECT_EQ(&world_.get<SceneManager>(), scenes_);
}

TEST_F(SceneManagerTest, ImmediateLoadSwitchesAtTheNextFrameAndLogsOnce) {
    ASSERT_TRUE(scenes_->loadScene("Two"));
    EXPECT_TRUE(has("plain")); // nothing happens until the frame
    EXPECT_EQ(loadedLines("Two"), 0);
    world_.frame(kDt);
    EXPECT_FALSE(has("plain"));
    ASSERT_TRUE(has("two"));
    EXPECT_EQ(world_.find("two")->find<Probe>()->label, "second");
    EXPECT_EQ(scenes_->activeSceneName(), "Two");
    EXPECT_EQ(world_.sceneName(), "Two");
    world_.frame(kDt);
    EXPECT_EQ(loadedLines("Two"), 1);
}

TEST_F(SceneManagerTest, PersistentObjectsSurviveWhileTheRestIsDestroyed) {
    SceneObject* keeper = world_.find("keeper");
    ASSERT_NE(keeper, nullptr);
    // Refs are taken before the switch, because a plain pointer could not be asked afterwards
    // whether its object is gone.
    Ref<SceneObject> keeperRef(keeper), plainRef(world_.find("plain"));
    scenes_->loadScene("Two");
    world_.frame(kDt);
    EXPECT_TRUE(keeperRef.alive());
    EXPECT_FALSE(plainRef.alive());
    // keeperChild has no persistent flag of its own; it survives with its parent.
    ASSERT_EQ(keeper->childCount(), 1);
    EXPECT_EQ(keeper->child(0).name(), "keeperChild");
    // The old object is destroyed before the new one is created, and keeper leaves no entry at
    // all.
    EXPECT_EQ(hooks(), (std::vector<std::string>{"destroyed plain", "create two", "enabled two",
                                                 "start two"}));
    // And it keeps surviving; switching back to its own scene makes a second one.
    scenes_->loadScene("One");
    world_.frame(kDt);
    EXPECT_TRUE(keeperRef.alive());
    // "two" went with its scene, otherwise the count would be 6.
    EXPECT_EQ(world_.findAllWithTag("Untagged").size(), 5u); // 2 keepers, 2 children, plain
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    Probe* old = world_.find("plain")->find<Probe>();
    auto load = scenes_->loadSceneAsync("Two");
    // Has to be cleared before the next frame, which would otherwise read the file and switch at
    // once.
    load->allowActivation = false;
    EXPECT_EQ(load->state(), SceneLoad::State::Reading);
    EXPECT_LT(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());

    world_.frame(kDt); // read at this step 2, held
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_EQ(load->state(), SceneLoad::State::Ready);
    // Taken after the frame that read the file, so 5 more frames must bring 5 more updates. `old`
    // is not used after the switch, which destroys its object.
    const int before = old->frames;
    for (int i = 0; i < 5; ++i) world_.frame(kDt);
    EXPECT_EQ(old->frames, before + 5); // the old scene runs on
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_FALSE(has("two"));
    EXPECT_EQ(scenes_->activeSceneName(), "One");

    load->allowActivation = true;
    EXPECT_FALSE(has("two")); // the switch waits for step 2
    world_.frame(kDt);
    EXPECT_TRUE(has("two"));
    EXPECT_FALSE(has("plain"));
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(loadedLines("Two"), 1);
    EXPECT_EQ(scenes_->activeSceneName(), "Two");
}

TEST_F(SceneManagerTest, BackgroundLoadWithActivationAllowedSwitchesAtTheFirstFrame) {
    auto load = scenes_->loadSceneAsync("Two");
    world_.frame(kDt);
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(has("two"));
    // A newer request replaces a pending one.
    auto first = scenes_->loadSceneAsync("One");
    auto second = scenes_->loadSceneAsync("Three");
    // The replaced load is abandoned at once, before a frame runs.
    EXPECT_TRUE(first->abandoned());
    world_.frame(kDt);
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(scenes_->activeSceneName(), "Three");
    EXPECT_EQ(loadedLines("One"), 0);
}

// The loading screen's way: poll every frame, allow activation once progress reaches 0.9.
TEST_F(SceneManagerTest, PollingLoaderSwitchesOneFrameAfterTheReadCompletes) {
    auto load = scenes_->loadSceneAsync("Two");
    load->allowActivation = false;
    int frames = 0;
    // The limit of 10 ends the loop if the load fails, as isDone() stays false for a failed load.
    while (!load->isDone() && frames < 10) {
        world_.frame(kDt);
        ++frames;
        if (load->progress() >= 0.9f) load->allowActivation = true;
    }
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(frames, 2); // read at the first frame, switched at the second: on every run
}

TEST_F(SceneManagerTest, UnknownSceneNameKeepsTheCurrentSceneAndLogsAnError) {
    EXPECT_FALSE(scenes_->loadScene("Nowhere"));
    // An unknown name still yields a handle, already failed before a frame runs. This call and the
    // one above log one error each, which gives the 2 below.
    auto load = scenes_->loadSceneAsync("Nowhere");
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(load->isDone());
    for (int i = 0; i < 3; ++i) world_.frame(kDt);
    EXPECT_TRUE(has("plain"));
    EXPECT_EQ(scenes_->activeSceneName(), "One");
    int errors = 0;
    for (const auto& l : Log::lines())
        if (l.rfind("error: ", 0) == 0 && l.find("\"Nowhere\"") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(hooks().empty()); // nothing was destroyed or created
}

TEST_F(SceneManagerTest, RefusedFileKeepsTheCurrentSceneAndLogsTheValidationMessage) {
    const std::string why =
        "broken.json: objects[0].components[0].fields.count: expected an integer";
    // Accepted, because the name is known; the content is judged during the frame.
    ASSERT_TRUE(scenes_->loadScene("Broken"));
    world_.frame(kDt);
    EXPECT_TRUE(has("plain"));
    EXPECT_TRUE(Log::contains("error: cannot load scene \"Broken\": " + why));

    auto load = scenes_->loadSceneAsync("Broken");
    world_.frame(kDt);
    EXPECT_TRUE(load->failed());
    // The handle carries the bare message, while the log line puts the scene name in front.
    EXPECT_EQ(load->error(), why);
    EXPECT_TRUE(has("plain"));
    EXPECT_EQ(scenes_->activeSceneName(), "One");
    EXPECT_TRUE(hooks().empty());
}

TEST_F(SceneManagerTest, UnloadingTheSceneBeingLoadedAbandonsTheLoad) {
    auto load = scenes_->loadSceneAsync("Two");
    load->allowActivation = false;
    // This frame reads the file and leaves the load held, so unloading "Two" below drops a scene
    // that was ready to switch.
    world_.frame(kDt);
    EXPECT_FALSE(scenes_->unloadSceneAsync("Three")); // not the one being loaded
    EXPECT_FALSE(scenes_->unloadSceneAsync("One"));   // the active scene: nothing to do
    EXPECT_TRUE(scenes_->unloadSceneAsync("Two"));
    EXPECT_TRUE(load->abandoned());
    // Allowing activation now must not revive the abandoned load.
    load->allowActivation = true;
    for (int i = 0; i < 3; ++i) world_.frame(kDt);
    EXPECT_FALSE(has("two"));
    EXPECT_TRUE(has("plain"));
    EXPECT_FALSE(load->isDone());
    // Abandoning a load still being read joins its worker cleanly, and the way back works.
    auto again = scenes_->loadSceneAsync("Two");
    // No frame has run since the request, so this load is dropped before its result was taken up.
    EXPECT_TRUE(scenes_->unloadSceneAsync("Two"));
    // Asking for the active scene again is a real load: it logs its line, hence the 1 below.
    EXPECT_TRUE(scenes_->loadScene("One"));
    world_.frame(kDt);
    EXPECT_TRUE(again->abandoned());
    EXPECT_EQ(loadedLines("One"), 1);
    EXPECT_EQ(loadedLines("Two"), 0);
}

} // namespace
} // namespace fl::scenetest
