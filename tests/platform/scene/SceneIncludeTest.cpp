// Scene files that include parts: the parts' objects join the scene, references cross files, and
// a fault is reported with the part's file and the path inside it.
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

// A scene "Menu" that includes the given parts, with the given objects of its own.
std::string menu(const std::string& includes, const std::string& objects = R"({"id": "canvas"})") {
    // `objects` is pasted between the brackets as raw JSON, so several objects are passed
    // separated by commas, and `includes` is pasted as it stands, which lets a case hand over
    // something that is not a list. With `["parts/a.json"]` and the default object the text is
    // {"scene": "Menu", "includes": ["parts/a.json"], "objects": [{"id": "canvas"}]}.
    return R"({"scene": "Menu", "includes": )" + includes + R"(, "objects": [)" + objects + "]}";
}
// Parts made here share the name "P", so a scene that includes two of them also shows that part
// names may repeat, while ids may not.
std::string part(const std::string& objects) {
    return R"({"part": "P", "note": "a part", "objects": [)" + objects + "]}";
}

class SceneIncludeTest : public ::testing::Test {
  protected:
    // GoogleTest sets the current test before it constructs the fixture, so the pointer is not
    // null here and the assets can take the running test's name.
    SceneIncludeTest() : assets_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        hooks().clear();
        // The types are registered first, so the catalogue is complete whether it looks at the
        // registered classes when it is built or later.
        registerSceneTestTypes();
        catalog_ = std::make_unique<ComponentCatalog>();
    }
    // Reads menu.json after writing it; the message of a refusal, or "" when it was accepted.
    std::string check(const std::string& text) {
        std::string error;
        auto file = SceneFile::read(assets_.write("menu.json", text), *catalog_, error);
        // The message has to be empty exactly when a file came back: a refusal without a message,
        // or a message beside an accepted file, fails here whatever the caller compares. The file
        // itself is dropped, so a test that needs its content reads menu.json again.
        EXPECT_EQ(file.has_value(), error.empty()) << error;
        return error;
    }

    // Members are destroyed in reverse order, so the world, with a SceneManager it may own, goes
    // before the assets.
    TempAssets assets_;
    World world_;
    // A pointer, because the catalogue is built in SetUp after registration; a plain member would
    // be constructed before SetUp runs.
    std::unique_ptr<ComponentCatalog> catalog_;
};

TEST_F(SceneIncludeTest, PartsJoinTheSceneAndReferencesCrossFilesBothWays) {
    // The scene's Probe points into the first part; the part's objects hang under the scene's
    // canvas, point back at it and at the other part, and bind to the scene's Probe.
    assets_.write("parts/panel.json", part(R"(
        {"id": "panel", "parent": "canvas", "active": false, "components": [{"type": "Panel",
         "fields": {"sprite": "frame"}}]},
        {"id": "knob", "parent": "panel", "components": [{"type": "Probe", "fields": {
           "target": "canvas", "peer": "sound", "panel": "panel",
           "onClick": [{"target": "host", "class": "Probe", "op": "Say", "arg": "from the part"}]}}]})"));
    assets_.write("parts/sound.json", part(R"(
        {"id": "sound", "components": [{"type": "Probe", "fields": {"label": "sound"}}]})"));
    std::string error = check(menu(R"(["parts/panel.json", "parts/sound.json"])", R"(
        {"id": "canvas"},
        {"id": "host", "components": [{"type": "Probe", "fields": {"targets": ["knob", "canvas"]}}]})"));
    ASSERT_EQ(error, "");

    std::string why;
    // check() wrote menu.json into the "scenes" folder under the asset directory, and include
    // paths start from that folder, not from "parts".
    auto file = SceneFile::read(assets_.dir() / "scenes" / "menu.json", *catalog_, why);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parts(), (std::vector<std::string>{"parts/panel.json", "parts/sound.json"}));
    std::vector<std::string> ids, paths;
    for (size_t i = 0; i < file->blueprint().things.size(); ++i) {
        ids.push_back(file->idOf(i));
        paths.push_back(file->pathOf(i));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"canvas", "host", "panel", "knob", "sound"}))
        << "the scene's own objects first, then each part's in the order included";
    // The index restarts at 0 in each part: "sound" is thing 4 of the blueprint, yet its path is
    // objects[0] of parts/sound.json. The scene's own objects carry no file name.
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "objects[0]", "objects[1]", "parts/panel.json: objects[0]",
                         "parts/panel.json: objects[1]", "parts/sound.json: objects[0]"}));

    // The loaded objects come in the order of the ids above: 0 canvas, 1 host, 2 panel, 3 knob, 4
    // sound.
    std::vector<SceneObject*> objs = SceneBuilder::load(world_, *file);
    SceneObject& canvas = *objs[0];
    SceneObject& panel = *objs[2];
    ASSERT_EQ(panel.parent(), &canvas);
    EXPECT_FALSE(panel.activeSelf());
    auto& host = objs[1]->get<Probe>();
    auto& knob = objs[3]->get<Probe>();
    ASSERT_EQ(host.targets.size(), 2u);
    EXPECT_EQ(host.targets[0].tryGet(), objs[3]);
    EXPECT_EQ(knob.target.tryGet(), &canvas);
    // Both fields hold an object id in the file, but `peer` yields that object's Probe while
    // `target` yields the object itself.
    EXPECT_EQ(knob.peer.tryGet(), &objs[4]->get<Probe>());
    EXPECT_EQ(knob.panel->sprite, "frame");
    ASSERT_EQ(knob.onClick.size(), 1u);
    knob.onClick[0].fire();
    EXPECT_EQ(host.said, "from the part");
}

struct BadInclude {
    const char* what;
    std::string scene;
    std::string message; // the whole message, or its start when `prefix`
    // Set where the message ends in the JSON parser's own words, which the test leaves open.
    bool prefix = false;
};

// The part files are written up front, the broken ones included: a part is read through a scene
// that includes it, so a case meets only the faults of the parts it lists.
TEST_F(SceneIncludeTest, RefusesBadIncludesAndNamesThePartAndThePathInsideIt) {
    assets_.write("parts/good.json", part(R"({"id": "x", "components": [{"type": "Panel"}]})"));
    assets_.write("parts/broken.json", R"({"part": "B", "objects": [)");
    assets_.write("parts/scene.json", R"({"scene": "Other", "objects": []})");
    assets_.write("parts/nested.json", R"({"part": "N", "includes": ["parts/good.json"],
                                           "objects": []})");
    assets_.write("parts/noname.json", R"({"objects": []})");
    assets_.write("parts/noobjects.json", R"({"part": "E"})");
    assets_.write("parts/extra.json", R"({"part": "E", "objects": [], "lights": 2})");
    assets_.write("parts/list.json", R"([{"id": "x"}])");
    // The fault sits in the second object, so the expected path says objects[1]; an index stuck at
    // 0 would show.
    assets_.write("parts/badfield.json",
                  part(R"({"id": "y"}, {"id": "z", "components": [{"type": "Panel",
                          "fields": {"fil": 1}}]})"));
    // The id collides with the "canvas" that menu() supplies by default.
    assets_.write("parts/dupe.json", part(R"({"id": "canvas"})"));
    assets_.write(
        "parts/dangling.json",
        part(R"({"id": "y", "components": [{"type": "Probe", "fields": {"target": "ghost"}}]})"));
    assets_.write("parts/orphan.json", part(R"({"id": "y", "parent": "nowhere"})"));
    // Either file alone would fail for a parent that is not found; the cycle exists once both are
    // joined.
    assets_.write("parts/loopA.json", part(R"({"id": "a", "parent": "b"})"));
    assets_.write("parts/loopB.json", part(R"({"id": "b", "parent": "a"})"));
    // "canvas" does exist in the scene, so the target is found and the refusal comes from its
    // missing Probe.
    assets_.write("parts/wrongtarget.json",
                  part(R"({"id": "y", "components": [{"type": "Probe", "fields": {"onClick": [
                          {"target": "canvas", "class": "Probe", "op": "Play"}]}}]})"));

    // A fault in the include list is placed at includes[i] of menu.json, while a fault inside a
    // part is placed by the part's file and the path within it. Faults between files follow the
    // second form: a duplicate id is reported in the part and names the object that already holds
    // it, and the cycle is reported at the object of the first part. Several lists put good.json
    // first, so the expected index or file shows that reading went past it.
    const BadInclude cases[] = {
        {"includes is not a list", menu(R"("parts/good.json")"),
         "menu.json: includes: expected a list of part files (paths under the scenes folder, "
         "such as \"parts/menu_sound.json\")"},
        {"an entry is not a string", menu(R"(["parts/good.json", 3])"),
         "menu.json: includes[1]: expected a part file (a path under the scenes folder)"},
        {"an empty entry", menu(R"([""])"),
         "menu.json: includes[0]: expected a part file (a path under the scenes folder)"},
        {"an absolute path", menu(R"(["/etc/part.json"])"),
         "menu.json: includes[0]: \"/etc/part.json\": a part is named relative to the scenes "
         "folder"},
        {"a path out of the folder", menu(R"(["parts/../../secret.json"])"),
         "menu.json: includes[0]: \"parts/../../secret.json\": a part lies inside the scenes "
         "folder (no \"..\")"},
        {"not a json file", menu(R"(["parts/good.txt"])"),
         "menu.json: includes[0]: \"parts/good.txt\": expected a .json file"},
        {"the same part twice", menu(R"(["parts/good.json", "parts/good.json"])"),
         "menu.json: includes[1]: \"parts/good.json\" is already included (includes[0])"},
        {"a missing part", menu(R"(["parts/none.json"])"),
         "menu.json: includes[0]: cannot read parts/none.json (no such file in the scenes "
         "folder)"},
        {"a malformed part", menu(R"(["parts/good.json", "parts/broken.json"])"),
         "menu.json: parts/broken.json: malformed JSON: ", true},
        {"a part that is a list", menu(R"(["parts/list.json"])"),
         "menu.json: parts/list.json: expected an object {\"part\": NAME, \"objects\": [...]} at "
         "the top level"},
        {"a scene given as a part", menu(R"(["parts/scene.json"])"),
         "menu.json: parts/scene.json: scene: a scene file, not a part: a part is {\"part\": "
         "NAME, \"objects\": [...]} and joins the scenes that include it"},
        {"a part that includes parts", menu(R"(["parts/nested.json"])"),
         "menu.json: parts/nested.json: includes: a part cannot include other parts: list every "
         "part in the scene's \"includes\""},
        {"a part without a name", menu(R"(["parts/noname.json"])"),
         "menu.json: parts/noname.json: part: missing: every part names itself (\"part\": NAME)"},
        {"a part without objects", menu(R"(["parts/noobjects.json"])"),
         "menu.json: parts/noobjects.json: objects: missing: a list of objects (it may be empty)"},
        {"an unknown key in a part", menu(R"(["parts/extra.json"])"),
         "menu.json: parts/extra.json: lights: unknown key (allowed: part, objects, note)"},
        {"a bad field inside a part", menu(R"(["parts/good.json", "parts/badfield.json"])"),
         "menu.json: parts/badfield.json: objects[1].components[0].fields.fil: Panel has no "
         "field \"fil\" (its fields: fill, sprite)"},
        {"an id the scene already has", menu(R"(["parts/dupe.json"])"),
         "menu.json: parts/dupe.json: objects[0].id: \"canvas\" is already the id of objects[0] "
         "of menu.json"},
        {"an id another part already has", menu(R"(["parts/good.json"])", R"({"id": "x"})"),
         "menu.json: parts/good.json: objects[0].id: \"x\" is already the id of objects[0] of "
         "menu.json"},
        {"a reference to no object of any file", menu(R"(["parts/dangling.json"])"),
         "menu.json: parts/dangling.json: objects[0].components[0].fields.target: no object "
         "\"ghost\" in this scene or its parts"},
        {"a parent in no file", menu(R"(["parts/orphan.json"])"),
         "menu.json: parts/orphan.json: objects[0].parent: no object \"nowhere\" in this scene or "
         "its parts"},
        {"a parent cycle across parts", menu(R"(["parts/loopA.json", "parts/loopB.json"])"),
         "menu.json: parts/loopA.json: objects[0].parent: the parent chain \"a\" -> \"b\" -> "
         "\"a\" is a cycle"},
        {"a binding to a scene object without the class", menu(R"(["parts/wrongtarget.json"])"),
         "menu.json: parts/wrongtarget.json: objects[0].components[0].fields.onClick[0].target: "
         "object \"canvas\" has no Probe component"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = check(c.scene);
        if (c.prefix)
            EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
        else
            EXPECT_EQ(error, c.message);
        // This covers the prefix case too, whose tail is not compared above.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST_F(SceneIncludeTest, AFileWithoutIncludesKeepsItsMessagesAndTextNeedsAFolderForParts) {
    // Without includes the message says "in this file"; with them, as in the orphan case above, it
    // says "in this scene or its parts".
    EXPECT_EQ(check(R"({"scene": "Menu", "objects": [{"id": "a", "parent": "zz"}]})"),
              "menu.json: objects[0].parent: no object \"zz\" in this file");
    std::string error;
    // The part is not written yet, but the message does not speak of a missing file: the lack of a
    // folder is noticed first.
    EXPECT_FALSE(SceneFile::parse(menu(R"(["parts/good.json"])"), "menu.json", *catalog_, error));
    EXPECT_EQ(error, "menu.json: includes[0]: a scene given as text cannot include parts: read it "
                     "from its file");
    assets_.write("parts/good.json", part(R"({"id": "x"})"));
    error.clear();
    // The last argument is the folder that include paths start from; with it, text can include
    // parts as a file can. The result is "canvas" plus "x", hence 2 things.
    auto file = SceneFile::parse(menu(R"(["parts/good.json"])"), "menu.json", *catalog_, error,
                                 assets_.dir() / "scenes");
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->blueprint().things.size(), 2u);
}

TEST_F(SceneIncludeTest, CheckScenesLooksAtPartsOnlyThroughTheScenesThatIncludeThem) {
    // A broken part that no scene includes is not a scene and is not reported; the folder of
    // parts is not indexed as scenes either.
    assets_.write("parts/unused.json", "{ not json");
    assets_.write("parts/bad.json", part(R"({"id": "x", "components": [{"type": "Nope"}]})"));
    assets_.write("a.json", R"({"scene": "A", "objects": []})");
    EXPECT_TRUE(checkScenes(assets_.dir()).empty());

    // The file is b.json but its scene is called "Menu": the problem is reported under the file
    // name, while sceneNames() below gives the scene name.
    assets_.write("b.json", menu(R"(["parts/bad.json"])"));
    auto problems = checkScenes(assets_.dir());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "b.json: parts/bad.json: objects[0].components[0].type: unknown "
                           "component type \"Nope\" (no such class is registered)");

    // "Menu" is listed although its part is refused, so being indexed does not mean that a scene
    // can be loaded.
    SceneManager scenes(assets_.dir());
    EXPECT_EQ(scenes.sceneNames(), (std::vector<std::string>{"A", "Menu"}));
}

TEST_F(SceneIncludeTest, BackgroundLoadReadsThePartsOnTheWorkerAndWakesThemInOrder) {
    assets_.write("parts/late.json", part(R"({"id": "late", "components": [{"type": "Probe"}]})"));
    assets_.write("menu.json", menu(R"(["parts/late.json"])",
                                    R"({"id": "early", "components": [{"type": "Probe"}]})"));
    auto& scenes = world_.add(std::make_unique<SceneManager>(assets_.dir()));
    auto load = scenes.loadSceneAsync("Menu");
    world_.frame(kDt);
    // allowActivation is left at its default, and this one frame both completes the reading, part
    // included, and makes the switch.
    ASSERT_TRUE(load->isDone()) << load->error();
    world_.frame(kDt);
    // Creating and enabling run object by object, the scene's before the part's, and the start
    // hooks follow once both objects are enabled. The second frame repeats nothing: each hook
    // appears once.
    EXPECT_EQ(hooks(), (std::vector<std::string>{"create early", "enabled early", "create late",
                                                 "enabled late", "start early", "start late"}));
}

} // namespace
} // namespace fl::scenetest
