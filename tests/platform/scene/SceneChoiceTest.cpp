// Scenes that choose one of several parts by a key (the mission's levels): only the chosen part
// is read, the others' roots read as null references, every choice is checked when all are read,
// and the scene manager reads the choice the key makes when the scene switches.
#include "SceneTestTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/FrameTime.h"

#include <gtest/gtest.h>

namespace fl::scenetest {
namespace {

using test::kDt;

// A scene "Play" choosing by "Level" among `choices`, including parts/sound.json, with a
// `picker` Probe whose targets name the two levels' roots.
std::string play(const std::string& choices, const std::string& objects = "",
                 const std::string& targets = R"(["one", "two", null])") {
    return R"({"note": "n", "scene": "Play", "chosenBy": "Level", "choices": )" + choices +
           R"(, "includes": ["parts/sound.json"], "objects": [
        {"id": "picker", "components": [{"type": "Probe", "fields": {"targets": )" +
           targets + "}}]}" + objects + "]}";
}
const std::string kTwoLevels = R"([{"part": "parts/one.json", "root": "one"},
                                   {"part": "parts/two.json", "root": "two"}])";

class SceneChoiceTest : public ::testing::Test {
  protected:
    SceneChoiceTest() : assets_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        hooks().clear();
        registerSceneTestTypes();
        catalog_ = std::make_unique<ComponentCatalog>();
        // Each level hangs its content under its root and points back into the scene.
        assets_.write("parts/one.json", R"({"part": "Level 1", "objects": [
            {"id": "one", "active": false},
            {"id": "oneSign", "parent": "one", "components": [{"type": "Probe", "fields": {
                "target": "picker", "label": "one"}}]}]})");
        assets_.write("parts/two.json", R"({"part": "Level 2", "objects": [
            {"id": "two", "active": false},
            {"id": "twoSign", "parent": "two", "components": [{"type": "Probe", "fields": {
                "target": "picker"}}]}]})");
        assets_.write("parts/sound.json", R"({"part": "Sound", "objects": [{"id": "sound"}]})");
    }
    std::optional<SceneFile> read(const std::string& text, SceneFile::Choice choice,
                                  std::string& error) {
        return SceneFile::read(assets_.write("play.json", text), *catalog_, error, choice);
    }

    // By name, active or not.
    SceneObject* named(const std::string& name) const {
        for (const auto& o : world_.objects())
            if (o->name() == name) return o.get();
        return nullptr;
    }

    TempAssets assets_;
    World world_;
    std::unique_ptr<ComponentCatalog> catalog_;
};

// The chosen part's objects come right after the scene's own and before the included parts; a
// root of a part not read is a null reference. Reading all choices reads every part, in order.
TEST_F(SceneChoiceTest, OnlyTheChosenPartIsReadAndTheOtherRootsAreNull) {
    const struct {
        const char* what;
        SceneFile::Choice choice;
        std::vector<std::string> ids;
        bool oneThere, twoThere;
    } cases[] = {
        {"the first", 1, {"picker", "one", "oneSign", "sound"}, true, false},
        {"the second", 2, {"picker", "two", "twoSign", "sound"}, false, true},
        {"none (0)", 0, {"picker", "sound"}, false, false},
        {"none (past the end)", 3, {"picker", "sound"}, false, false},
        {"all", std::nullopt, {"picker", "one", "oneSign", "two", "twoSign", "sound"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto file = read(play(kTwoLevels), c.choice, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->chosenBy(), "Level");
        std::vector<std::string> ids;
        for (size_t i = 0; i < file->blueprint().things.size(); ++i) ids.push_back(file->idOf(i));
        EXPECT_EQ(ids, c.ids);

        world_.replaceScene("Play", [&] { file->blueprint().build(world_); });
        const auto& picker = named("picker")->get<Probe>();
        ASSERT_EQ(picker.targets.size(), 3u);
        EXPECT_EQ(picker.targets[0].tryGet() != nullptr, c.oneThere);
        EXPECT_EQ(picker.targets[1].tryGet() != nullptr, c.twoThere);
        if (c.oneThere) {
            EXPECT_EQ(picker.targets[0].tryGet(), named("one"));
        }
        if (SceneObject* sign = named("oneSign")) {
            EXPECT_EQ(sign->get<Probe>().target.tryGet(), named("picker"));
        }
    }
}

struct BadChoice {
    const char* what;
    std::string scene;
    std::string message;
};

// Every choice is checked when all are read (check-scenes): what would break a reading of one
// choice alone is refused there, naming the place.
TEST_F(SceneChoiceTest, RefusesWhatWouldNotReadAloneAndNamesThePlace) {
    assets_.write("parts/stray.json", R"({"part": "S", "objects": [
        {"id": "three"}, {"id": "threeSign", "parent": "three"}]})");
    assets_.write("parts/cross.json", R"({"part": "C", "objects": [
        {"id": "cross"}, {"id": "crossSign", "components": [{"type": "Probe", "fields": {
            "peer": "oneSign"}}]}]})");
    // A scene choosing only the first level, with objects of its own.
    const auto into = [](const std::string& objects) {
        return play(R"([{"part": "parts/one.json", "root": "one"}])", objects, R"(["one"])");
    };
    const BadChoice cases[] = {
        {"choices without a key", R"({"scene": "Play", "choices": [], "objects": []})",
         R"(play.json: chosenBy: missing: a scene with "choices" names the key they are chosen by ("chosenBy": KEY))"},
        {"a key without choices", R"({"scene": "Play", "chosenBy": "Level", "objects": []})",
         R"(play.json: choices: missing: the parts chosen from, [{"part": FILE, "root": ID}, ...])"},
        {"an empty key", R"({"scene": "Play", "chosenBy": "", "choices": [], "objects": []})",
         "play.json: chosenBy: expected the key the choice is made by (a non-empty string)"},
        {"a choice that is a file name", play(R"(["parts/one.json"])"),
         R"(play.json: choices[0]: expected a choice {"part": FILE, "root": ID})"},
        {"a choice without a root", play(R"([{"part": "parts/one.json"}])"),
         "play.json: choices[0].root: missing: the id of the part's object that the rest of "
         "the scene names"},
        {"a choice outside the folder", play(R"([{"part": "../one.json", "root": "one"}])"),
         R"(play.json: choices[0].part: "../one.json": a part lies inside the scenes folder (no ".."))"},
        {"a missing part", play(R"([{"part": "parts/none.json", "root": "x"}])"),
         "play.json: choices[0].part: cannot read parts/none.json (no such file in the scenes "
         "folder)"},
        {"a root that is not the part's", play(R"([{"part": "parts/one.json", "root": "oneSig"}])"),
         R"(play.json: choices[0].root: no object "oneSig" in parts/one.json (a choice's root is one of its own objects))"},
        {"a part chosen twice",
         play(
             R"([{"part": "parts/one.json", "root": "one"}, {"part": "parts/one.json", "root": "x"}])"),
         R"(play.json: choices[1].part: "parts/one.json" is already a choice (choices[0]))"},
        {"a part both chosen and included",
         play(R"([{"part": "parts/sound.json", "root": "sound"}])"),
         R"(play.json: choices[0].part: "parts/sound.json" is also included (includes[0]): a choice is read only when it is the one chosen)"},
        {"a reference past the root", into(R"(, {"id": "x", "components": [{"type":
             "Probe", "fields": {"target": "oneSign"}}]})"),
         R"(play.json: objects[1].components[0].fields.target: names objects[1] of parts/one.json, which belongs to the choice parts/one.json: from outside a choice only its root ("one") may be named, and only by a reference field)"},
        {"a binding into a choice", into(R"(, {"id": "x", "components": [{"type":
             "Probe", "fields": {"onClick": [{"target": "one", "class": "Probe", "op": "Play"}]}}]})"),
         R"(play.json: objects[1].components[0].fields.onClick[0].target: names objects[0] of parts/one.json, which belongs to the choice parts/one.json: from outside a choice only its root ("one") may be named, and only by a reference field)"},
        {"an object of the scene under a choice's root", into(R"(, {"id": "x", "parent": "one"})"),
         R"(play.json: objects[1].parent: names objects[0] of parts/one.json, which belongs to the choice parts/one.json: from outside a choice only its root ("one") may be named, and only by a reference field)"},
        {"one choice naming inside another",
         play(
             R"([{"part": "parts/one.json", "root": "one"}, {"part": "parts/cross.json", "root": "cross"}])",
             "", R"(["one"])"),
         R"(play.json: parts/cross.json: objects[1].components[0].fields.peer: names objects[1] of parts/one.json, which belongs to the choice parts/one.json: from outside a choice only its root ("one") may be named, and only by a reference field)"},
    };
    for (const BadChoice& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(read(c.scene, std::nullopt, error));
        EXPECT_EQ(error, c.message);
    }
    // A root not read that is also an id of the scene would silently name the other object.
    std::string error;
    EXPECT_FALSE(read(play(R"([{"part": "parts/stray.json", "root": "sound"}])"), 2, error));
    EXPECT_EQ(
        error,
        R"(play.json: choices[0].root: "sound" is the root of a choice and the id of parts/sound.json: objects[0])");
}

// The manager learns the key from the file's head and asks it when the load is asked for and
// again at the switch: a key changed in between (the store written after the request) is read.
// Without a chooser every choice is read.
TEST_F(SceneChoiceTest, TheManagerReadsTheChoiceTheKeyMakesAtTheSwitch) {
    assets_.write("play.json", play(kTwoLevels));
    auto head = SceneFile::peekHead(assets_.dir() / "scenes" / "play.json");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->name, "Play");
    EXPECT_EQ(head->chosenBy, "Level");

    auto& scenes = world_.add(std::make_unique<SceneManager>(assets_.dir()));
    int level = 1;
    std::vector<std::string> asked;
    scenes.setChooser([&](std::string_view key) {
        asked.emplace_back(key);
        return level;
    });
    const struct {
        const char* what;
        bool async;
        int before, after; // the key when the load is asked for, and at the switch
        const char* there;
        const char* absent;
    } cases[] = {
        {"as asked", false, 2, 2, "twoSign", "oneSign"},
        {"changed after the request", false, 2, 1, "oneSign", "twoSign"},
        {"in the background, changed", true, 1, 2, "twoSign", "oneSign"},
        {"in the background, as asked", true, 1, 1, "oneSign", "twoSign"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        level = c.before;
        asked.clear();
        std::shared_ptr<SceneLoad> load;
        if (c.async)
            load = scenes.loadSceneAsync("Play");
        else
            ASSERT_TRUE(scenes.loadScene("Play"));
        level = c.after;
        world_.frame(kDt);
        EXPECT_EQ(scenes.activeSceneName(), "Play");
        if (load) {
            EXPECT_TRUE(load->isDone());
        }
        EXPECT_NE(named(c.there), nullptr);
        EXPECT_EQ(named(c.absent), nullptr);
        EXPECT_EQ(asked, (std::vector<std::string>{"Level", "Level"}));
    }
    scenes.setChooser(nullptr);
    ASSERT_TRUE(scenes.loadScene("Play"));
    world_.frame(kDt);
    EXPECT_NE(named("oneSign"), nullptr);
    EXPECT_NE(named("twoSign"), nullptr);
}

} // namespace
} // namespace fl::scenetest
