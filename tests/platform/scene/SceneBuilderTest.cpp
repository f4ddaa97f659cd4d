/*
 * Turns small JSON scenes into live objects in a World and checks the hierarchy, field values,
 * references and lifecycle hooks that come out. A test's text is parsed against the fixture's
 * catalog into a SceneFile, SceneBuilder makes the objects, and the fixture files them under their
 * ids so that the checks can name them as the text does. The log and the hook record are reached
 * through global functions, so setup empties both before a scene is loaded. The last test builds
 * only the persistent part and therefore does its own parsing.
 */
#include "platform/scene/SceneBuilder.h"
#include "SceneTestTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneFile.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

namespace fl::scenetest {
namespace {

class SceneBuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        // The hook record is compared as a whole list in the tests below, so entries left by an
        // earlier test would break them.
        hooks().clear();
        registerSceneTestTypes();
        catalog_ = std::make_unique<ComponentCatalog>();
    }

    // Loads `text` as the world's scene; returns its objects by file index.
    std::vector<SceneObject*> load(const std::string& text) {
        std::string error;
        auto file = SceneFile::parse(text, "t.json", *catalog_, error);
        EXPECT_TRUE(file) << error;
        // An ASSERT cannot be used in a function that returns a value, so the EXPECT records the
        // failure and this return keeps *file from being read when the parse gave nothing.
        if (!file) return {};
        // A second load in one test must not leave ids of the first scene in the map.
        ids_.clear();
        auto objs = SceneBuilder::load(world_, *file);
        // Result i belongs to object i of the file, whatever its parent is. The map also reaches
        // objects that the world's own lookups pass over, such as templates.
        for (size_t i = 0; i < objs.size(); ++i) ids_[file->idOf(i)] = objs[i];
        return objs;
    }
    // An unknown id makes at() throw, which fails the test; operator[] would insert a null pointer
    // and dereference it.
    SceneObject& obj(const std::string& id) { return *ids_.at(id); }
    // The index counts all components of the object in file order, not just those of type T: in
    // the second test the FancyPanel of "multi" is at 1 because a Probe stands at 0. The cast
    // throws if the component there is not a T.
    template <class T> T& comp(const std::string& id, size_t index = 0) {
        return dynamic_cast<T&>(*obj(id).components().at(index));
    }

    World world_;
    std::unique_ptr<ComponentCatalog> catalog_;
    // These pointers own nothing; the objects belong to world_.
    std::map<std::string, SceneObject*> ids_;
};

// "car" is listed before its parent "root", so a parent has to be found wherever it stands in the
// file.
TEST_F(SceneBuilderTest, BuildsHierarchyTransformsTagsAndActiveFlags) {
    load(R"({"scene": "Garage", "objects": [
        {"id": "car", "parent": "root", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
        {"id": "root", "name": "Root", "tag": "Level", "position": [10, 0, 0]},
        {"id": "off", "parent": "root", "active": false},
        {"id": "under", "parent": "off"},
        {"id": "wheel", "parent": "car", "position": [0, 0, 1]}]})");

    EXPECT_EQ(world_.sceneName(), "Garage");
    EXPECT_TRUE(Log::contains("scene \"Garage\" loaded"));
    SceneObject& root = obj("root");
    EXPECT_EQ(root.name(), "Root");
    EXPECT_EQ(obj("car").name(), "car"); // the name defaults to the id
    EXPECT_EQ(root.tag(), "Level");
    EXPECT_EQ(obj("car").tag(), "Untagged");
    ASSERT_EQ(root.childCount(), 2);
    EXPECT_EQ(&root.child(0), &obj("car")); // children keep file order
    EXPECT_EQ(&root.child(1), &obj("off"));
    EXPECT_EQ(obj("wheel").parent(), &obj("car"));

    // Position and scale come back as written, relative to the parent. The world position of the
    // wheel adds them up along x: 10 from root, 1 from car and 2 from its own turned and scaled
    // offset make 13.
    EXPECT_EQ(obj("car").localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(obj("car").localScale(), glm::vec3(2));
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(obj("car").localEulerAngles(), glm::vec3(0, 90, 0), 1e-3f)));
    // car turned 90 degrees about Y and scaled 2: its local +Z (0,0,1) is world +X, twice as long.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(obj("wheel").position(), glm::vec3(13, 2, 3), 1e-4f)));

    // An object's own flag and its state in the hierarchy differ: "under" keeps its flag but is
    // inactive because its parent "off" is.
    EXPECT_FALSE(obj("off").activeSelf());
    EXPECT_FALSE(obj("under").activeInHierarchy());
    EXPECT_TRUE(obj("under").activeSelf());
    EXPECT_TRUE(obj("wheel").activeInHierarchy());
    EXPECT_EQ(world_.findWithTag("Level"), &root);
}

// "p" comes first, so most of what it names stands later in the file. The other objects carry
// several components in differing orders, which makes a reference that simply takes the first
// component land on the wrong one.
TEST_F(SceneBuilderTest, SetsFieldValuesAndResolvesEveryKindOfReference) {
    load(R"({"scene": "T", "objects": [
        {"id": "p", "components": [{"type": "Probe", "fields": {
            "flag": true, "count": 7, "speed": 1.5, "label": "hi", "size": [1, 2],
            "offset": [1, 2, 3], "tint": [0.1, 0.2, 0.3], "prices": [100, 200],
            "weights": [0.5], "names": ["a", "b"], "points": [[1, 2, 3], [4, 5, 6]],
            "target": "multi", "targets": ["multi", null, "p"],
            "panel": "multi", "panels": ["plain", "multi"],
            "anyBehaviour": "mixed", "peer": "loud",
            "onClick": [{"target": "loud", "class": "Probe", "op": "Pick", "arg": 3},
                        {"target": "p", "class": "Probe", "op": "Volume"}]}}]},
        {"id": "multi", "components": [{"type": "Probe"}, {"type": "FancyPanel", "fields": {"glow": 2}},
                                      {"type": "Panel", "fields": {"fill": 0.25}}]},
        {"id": "plain", "components": [{"type": "Panel", "fields": {"sprite": "bar"}}]},
        {"id": "mixed", "components": [{"type": "Panel"}, {"type": "Probe"}]},
        {"id": "loud", "components": [{"type": "Panel"}, {"type": "LoudProbe"}]}]})");

    auto& p = comp<Probe>("p");
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, 7);
    EXPECT_EQ(p.speed, 1.5f);
    EXPECT_EQ(p.label, "hi");
    EXPECT_EQ(p.size, glm::vec2(1, 2));
    EXPECT_EQ(p.offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(p.tint, glm::vec4(0.1f, 0.2f, 0.3f, 1)); // alpha defaults to 1
    EXPECT_EQ(p.prices, (List<int>{100, 200}));
    EXPECT_EQ(p.weights, (List<float>{0.5f}));
    EXPECT_EQ(p.names, (List<std::string>{"a", "b"}));
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_EQ(p.points[1], glm::vec3(4, 5, 6));

    EXPECT_EQ(p.target.tryGet(), &obj("multi"));
    ASSERT_EQ(p.targets.size(), 3u);
    EXPECT_EQ(p.targets[0].tryGet(), &obj("multi"));
    EXPECT_FALSE(p.targets[1].alive()); // null stays empty
    EXPECT_EQ(p.targets[2].tryGet(), &obj("p"));
    // The first component that is a Panel: the FancyPanel, not the Probe before it.
    EXPECT_EQ(p.panel.tryGet(), &comp<FancyPanel>("multi", 1));
    EXPECT_EQ(comp<FancyPanel>("multi", 1).glow, 2.0f);
    ASSERT_EQ(p.panels.size(), 2u);
    EXPECT_EQ(p.panels[0]->sprite, "bar");
    EXPECT_EQ(p.panels[1].tryGet(), &comp<Panel>("multi", 1));
    // "mixed" has a Panel at 0, which is not a behaviour, so the reference must go on to the Probe
    // at 1.
    EXPECT_EQ(p.anyBehaviour.tryGet(), &comp<Probe>("mixed", 1));
    // A Probe reference accepts the LoudProbe, as "loud" has no plain Probe.
    EXPECT_EQ(p.peer.tryGet(), &comp<LoudProbe>("loud", 1));

    // Bindings reach the component of the named class (a registered subclass counts).
    ASSERT_EQ(p.onClick.size(), 2u);
    EXPECT_EQ(p.onClick[0].target.tryGet(), &comp<LoudProbe>("loud", 1));
    // The binding carries the fixed argument 3, so fire() needs no value and Pick receives 3.
    EXPECT_TRUE(p.onClick[0].fire());
    EXPECT_EQ(comp<LoudProbe>("loud", 1).picked, 3);
    EXPECT_TRUE(p.onClick[1].fire(0.75f)); // no fixed argument: the control's value goes in
    EXPECT_EQ(p.volume, 0.75f);
}

// Only "car" is marked as a template; "wheel" and "carProbe" become templates through their root.
// References run into the template, within it and back out to "spawner", because a copy must treat
// the last two differently.
TEST_F(SceneBuilderTest, TemplatesAreNotPlacedAndInstantiateRemapsReferencesInsideThem) {
    load(R"({"scene": "T", "objects": [
        {"id": "spawner", "components": [{"type": "Probe", "fields": {"target": "car", "peer": "carProbe"}}]},
        {"id": "car", "template": true, "tag": "Player", "components": [{"type": "Probe", "fields": {
            "target": "wheel", "peer": "spawner", "panel": "wheel",
            "onClick": [{"target": "wheel", "class": "Probe", "op": "Play"}]}}]},
        {"id": "wheel", "parent": "car", "components": [{"type": "Probe"}, {"type": "Panel"}]},
        {"id": "carProbe", "parent": "car", "components": [{"type": "Probe"}]}]})");

    SceneObject& car = obj("car");
    EXPECT_TRUE(car.isTemplate());
    EXPECT_TRUE(obj("wheel").isTemplate());
    EXPECT_FALSE(car.activeInHierarchy());
    EXPECT_FALSE(obj("wheel").activeInHierarchy());
    EXPECT_EQ(world_.findWithTag("Player"), nullptr);
    EXPECT_EQ(world_.find("wheel"), nullptr);
    // A reference into a template points at the template itself.
    auto& spawner = comp<Probe>("spawner");
    EXPECT_EQ(spawner.target.tryGet(), &car);
    EXPECT_EQ(spawner.peer.tryGet(), &comp<Probe>("carProbe"));
    // No hooks for template behaviours.
    EXPECT_EQ(hooks(), (std::vector<std::string>{"create spawner", "enabled spawner"}));

    SceneObject& copy = world_.instantiate(car);
    EXPECT_FALSE(copy.isTemplate());
    EXPECT_TRUE(copy.activeInHierarchy());
    // Children keep file order, so child 0 is the copy of "wheel" and child 1 that of "carProbe".
    ASSERT_EQ(copy.childCount(), 2);
    SceneObject& copyWheel = copy.child(0);
    auto& cp = *copy.find<Probe>();
    EXPECT_EQ(cp.target.tryGet(), &copyWheel);
    EXPECT_EQ(cp.panel.tryGet(), copyWheel.find<Panel>());
    EXPECT_EQ(cp.peer.tryGet(), &spawner); // outside the subtree: unchanged
    ASSERT_EQ(cp.onClick.size(), 1u);
    EXPECT_EQ(cp.onClick[0].target.tryGet(), copyWheel.find<Probe>());
    // The same lookup found nothing while only the template had the tag.
    EXPECT_EQ(world_.findWithTag("Player"), &copy);
    // The template is untouched.
    EXPECT_EQ(comp<Probe>("car").target.tryGet(), &obj("wheel"));
}

TEST_F(SceneBuilderTest, NewSceneWakesInFileOrderWithFieldsSetAndCreateBeforeAnyStart) {
    load(R"({"scene": "T", "objects": [
        {"id": "b", "parent": "a", "components": [{"type": "Probe", "enabled": false}]},
        {"id": "a", "components": [{"type": "Probe"}, {"type": "Panel"}, {"type": "Probe"}]},
        {"id": "hidden", "active": false, "components": [{"type": "Probe"}]},
        {"id": "c", "components": [{"type": "Probe", "fields": {"count": 4}}]}]})");
    // The order is that of the file, not of the hierarchy: "b" is created before its parent "a".
    // Being disabled, it gets no "enabled" entry, and the inactive "hidden" gets no entry at all.
    // Both Probes of "a" are created before either is enabled.
    EXPECT_EQ(hooks(), (std::vector<std::string>{"create b", "create a", "create a", "enabled a",
                                                 "enabled a", "create c", "enabled c"}));
    EXPECT_EQ(comp<Probe>("c").count, 4);
    world_.frame(1.0f / 60);
    // The seven entries from loading are skipped; what remains was added by the first frame.
    EXPECT_EQ(std::vector<std::string>(hooks().begin() + 7, hooks().end()),
              (std::vector<std::string>{"start a", "start a", "start c"}));
    // The disabled one starts when it is first enabled.
    comp<Probe>("b").setEnabled(true);
    world_.frame(1.0f / 60);
    EXPECT_EQ(hooks().back(), "start b");
}

TEST_F(SceneBuilderTest, BuildPersistentKeepsOnlyPersistentSubtreesAndEmptiesReferencesOut) {
    std::string error;
    auto file = SceneFile::parse(R"({"scene": "Splash", "objects": [
        {"id": "plain", "components": [{"type": "Probe"}]},
        {"id": "keep", "persistent": true,
         "components": [{"type": "Probe", "fields": {"target": "inside", "targets": ["inside", "plain"]}}]},
        {"id": "inside", "parent": "keep"}]})",
                                 "splash.json", *catalog_, error);
    ASSERT_TRUE(file) << error;
    world_.beginBatch();
    auto objs = SceneBuilder::buildPersistent(world_, *file);
    world_.endBatch();
    // The result keeps one place per object of the file, with null for those left out, so indices
    // still match the file: "plain" is 0, "keep" 1 and "inside" 2.
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(objs[0], nullptr);
    ASSERT_NE(objs[1], nullptr);
    // "inside" has no persistent flag of its own and is kept because its parent is.
    ASSERT_NE(objs[2], nullptr);
    EXPECT_TRUE(objs[1]->persistent());
    EXPECT_EQ(objs[2]->parent(), objs[1]);
    EXPECT_EQ(world_.find("plain"), nullptr);
    auto& probe = objs[1]->get<Probe>();
    EXPECT_EQ(probe.target.tryGet(), objs[2]);
    // The list keeps its length: the entry for the missing object stays in place and is empty.
    ASSERT_EQ(probe.targets.size(), 2u);
    EXPECT_EQ(probe.targets[0].tryGet(), objs[2]);
    EXPECT_FALSE(probe.targets[1].alive()); // left out: reads as empty
}

} // namespace
} // namespace fl::scenetest
