/*
 * Checks how scene text becomes a SceneFile: which documents are refused and with what exact
 * message, and what the parsed blueprint holds when a document is accepted. Two tables pair faulty
 * input with the expected message, and one loop for each feeds them to the reader. The remaining
 * tests look at references turned into indices, nesting at its limit, truncated input and the
 * check of a whole folder. Nothing is built into a world here; the fixture's world exists for the
 * catalog's sake.
 */
#include "platform/scene/SceneFile.h"
#include "SceneTestTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/ComponentCatalog.h"

#include <gtest/gtest.h>

namespace fl::scenetest {
namespace {

// A scene named "T" with the given objects.
std::string scene(const std::string& objects) {
    // The objects are pasted in as raw text without any check, which lets a case put a fault at an
    // exact place. An empty string gives a valid scene without objects.
    return R"({"scene": "T", "objects": [)" + objects + "]}";
}

// Objects "c0" (a root) to "c<n-1>", each the child of the one before; `reversed` lists the
// deepest first, so every parent comes later in the file.
std::string chain(int n, bool reversed = false) {
    // For example, chain(2) gives {"id": "c0"}, {"id": "c1", "parent": "c0"}, and chain(2, true)
    // gives the same two with c1 first. With n at 0 the result is empty.
    std::string out;
    for (int k = 0; k < n; ++k) {
        const int i = reversed ? n - 1 - k : k;
        // The comma depends on k, the place in the list, and the parent on i, the number of the
        // object. In a reversed chain c0 comes last, so it needs the comma but still has no
        // parent.
        out += std::string(k ? ", " : "") + R"({"id": "c)" + std::to_string(i) + "\"" +
               (i ? R"(, "parent": "c)" + std::to_string(i - 1) + "\"" : "") + "}";
    }
    return out;
}

struct BadFile {
    // Shown by SCOPED_TRACE, so that a failure in the loop tells which case it was.
    const char* what;
    std::string text;
    std::string message; // the whole message, or its start when `prefix`
    // Set for malformed JSON, where the message goes on with details of the parse error that the
    // table does not pin down.
    bool prefix = false;
};

// A fault is reported at the object where it is found, so listing order matters. chain(66) makes
// c0 to c65, and c65 has 65 parents, one above the limit of 64: it is objects[65] in file order
// but objects[0] when the deepest comes first. In the parent cycle, "d" only leads into the loop,
// so the message names "a" at objects[1] and leaves "d" out of the chain. The texts are compared
// literally, so a changed wording in the reader has to be changed here too.
const BadFile kBadFiles[] = {
    // The document itself.
    {"malformed JSON", R"({"scene": "T", "objects": [}")",
     "bad.json: malformed JSON: parse error at line 1, column 28:", true},
    {"empty file", "", "bad.json: malformed JSON:", true},
    {"top level is a list", "[]",
     R"(bad.json: expected an object {"scene": NAME, "objects": [...]} at the top level)"},
    {"top level is a string", R"("Vehicle Selection")",
     R"(bad.json: expected an object {"scene": NAME, "objects": [...]} at the top level)"},
    {"top level is null", "null",
     R"(bad.json: expected an object {"scene": NAME, "objects": [...]} at the top level)"},
    {"no scene name", R"({"objects": []})",
     R"(bad.json: scene: missing: every scene file names its scene ("scene": NAME))"},
    {"scene name not a string", R"({"scene": 3, "objects": []})",
     "bad.json: scene: expected the scene's name (a non-empty string)"},
    {"empty scene name", R"({"scene": "", "objects": []})",
     "bad.json: scene: expected the scene's name (a non-empty string)"},
    {"unknown top-level key", R"({"scene": "T", "objects": [], "lights": 1})",
     "bad.json: lights: unknown key (allowed: scene, objects, includes, chosenBy, choices, note)"},
    {"note that is not a string", R"({"scene": "T", "objects": [], "note": ["a"]})",
     "bad.json: note: expected a string (a comment)"},
    {"no objects", R"({"scene": "T"})",
     "bad.json: objects: missing: a list of objects (it may be empty)"},
    {"objects not a list", R"({"scene": "T", "objects": {}})",
     "bad.json: objects: expected a list of objects"},

    // Objects.
    {"object not an object", scene(R"({"id": "a"}, 3)"),
     R"(bad.json: objects[1]: expected an object {"id": ID, ...})"},
    {"missing id", scene(R"({"name": "a"})"),
     "bad.json: objects[0].id: missing: every object needs an id unique in the file"},
    {"id not a string", scene(R"({"id": 7})"),
     "bad.json: objects[0].id: expected a non-empty string"},
    {"duplicate id", scene(R"({"id": "a"}, {"id": "b"}, {"id": "a"})"),
     R"(bad.json: objects[2].id: "a" is already the id of objects[0])"},
    {"key given twice", scene(R"({"id": "a", "name": "x", "id": "b"})"),
     "bad.json: objects[0].id: given twice"},
    {"unknown object key", scene(R"({"id": "a", "colour": "red"})"),
     "bad.json: objects[0].colour: unknown key (allowed: id, name, parent, active, tag, "
     "position, rotation, scale, persistent, template, components, note)"},
    {"short position", scene(R"({"id": "a", "position": [1, 2]})"),
     "bad.json: objects[0].position: expected a list of 3 numbers"},
    {"rotation with a string", scene(R"({"id": "a", "rotation": [0, "90", 0]})"),
     "bad.json: objects[0].rotation: expected a list of 3 numbers"},
    {"active not a boolean", scene(R"({"id": "a", "active": 1})"),
     "bad.json: objects[0].active: expected true or false"},
    {"tag not a string", scene(R"({"id": "a", "tag": null})"),
     "bad.json: objects[0].tag: expected a string"},
    {"parent not a string", scene(R"({"id": "a", "parent": 0})"),
     "bad.json: objects[0].parent: expected an object id (string) or null"},
    {"dangling parent", scene(R"({"id": "a", "parent": "zz"})"),
     R"(bad.json: objects[0].parent: no object "zz" in this file)"},
    {"own parent", scene(R"({"id": "a", "parent": "a"})"),
     R"(bad.json: objects[0].parent: the parent chain "a" -> "a" is a cycle)"},
    {"objects nested 65 deep", scene(chain(66)),
     R"(bad.json: objects[65].parent: objects nest deeper than 64 levels here ("c65" has 65 )"
     "parents above it)"},
    {"objects nested 65 deep, deepest first", scene(chain(66, true)),
     R"(bad.json: objects[0].parent: objects nest deeper than 64 levels here ("c65" has 65 )"
     "parents above it)"},
    {"parent cycle",
     scene(R"({"id": "d", "parent": "a"}, {"id": "a", "parent": "b"}, {"id": "b", "parent": "c"},
              {"id": "c", "parent": "a"})"),
     R"(bad.json: objects[1].parent: the parent chain "a" -> "b" -> "c" -> "a" is a cycle)"},
    {"template below the root",
     scene(R"({"id": "a"}, {"id": "b", "parent": "a", "template": true})"),
     "bad.json: objects[1].template: only a root object (no parent) can be a template; its "
     "children belong to it"},
    {"persistent below the root",
     scene(R"({"id": "b", "parent": "a", "persistent": true}, {"id": "a"})"),
     "bad.json: objects[0].persistent: only a root object (no parent) can be persistent; its "
     "children go with it"},

    // Components.
    {"components not a list", scene(R"({"id": "a", "components": {"type": "Probe"}})"),
     "bad.json: objects[0].components: expected a list of components"},
    {"component without type", scene(R"({"id": "a", "components": [{"fields": {}}]})"),
     "bad.json: objects[0].components[0].type: missing: the component's class name"},
    {"unknown component type",
     scene(R"({"id": "a", "components": [{"type": "Probe"}, {"type": "Imag"}]})"),
     R"(bad.json: objects[0].components[1].type: unknown component type "Imag" (no such class is registered))"},
    {"unknown component key",
     scene(R"({"id": "a", "components": [{"type": "Probe", "on": true}]})"),
     "bad.json: objects[0].components[0].on: unknown key (allowed: type, enabled, fields, note)"},
    {"disabled non-behaviour",
     scene(R"({"id": "a", "components": [{"type": "Panel", "enabled": false}]})"),
     "bad.json: objects[0].components[0].enabled: Panel is not a behaviour and cannot be disabled"},
    {"fields not an object",
     scene(R"({"id": "a", "components": [{"type": "Panel", "fields": []}]})"),
     R"(bad.json: objects[0].components[0].fields: expected an object of field values {"name": value})"},
    {"unknown field",
     scene(R"({"id": "a", "components": [{"type": "Panel", "fields": {"fil": 1}}]})"),
     R"(bad.json: objects[0].components[0].fields.fil: Panel has no field "fil" (its fields: fill, sprite))"},
    {"field given twice",
     scene(R"({"id": "a", "components": [{"type": "Panel", "fields": {"fill": 1, "fill": 2}}]})"),
     "bad.json: objects[0].components[0].fields.fill: given twice"},
    {"deeply nested field value",
     scene(R"({"id": "a", "components": [{"type": "Probe", "fields": {"points": )" +
           std::string(100000, '[') + std::string(100000, ']') + "}}]}"),
     "bad.json: objects[0].components[0].fields.points: expected a list of 3-number lists"},
    {"base class fields are not the derived class's",
     scene(R"({"id": "a", "components": [{"type": "FancyPanel", "fields": {"fill": 1}}]})"),
     R"(bad.json: objects[0].components[0].fields.fill: FancyPanel has no field "fill" (its fields: glow))"},
};

// Field values of the wrong kind, on a Probe of object "p" (object "x" carries a Panel only).
struct BadField {
    // A piece of raw JSON that the test pastes between the braces of "fields".
    std::string field; // "name": value
    // Starts at "fields"; the test puts the file, object and component in front of it.
    std::string message;
};

// Numbers are tested at the edge of their type: 3000000000 is whole but above the 32-bit maximum
// of 2147483647, and 1e39 is beyond the largest float, about 3.4e38. In a list of references the
// path names the faulty entry: for ["x", "p"] as panels, "x" passes and "p" is refused at [1]. The
// bindings cover the kinds of operation: Play and Blink refuse an argument, Pick and Say must have
// one of their type, and Volume may go without one but refuses a string.
const BadField kBadFields[] = {
    {R"("flag": 1)", "fields.flag: expected a boolean"},
    {R"("count": 2.5)", "fields.count: expected an integer (a whole number that fits 32 bits)"},
    {R"("count": 3000000000)",
     "fields.count: expected an integer (a whole number that fits 32 bits)"},
    {R"("count": "3")", "fields.count: expected an integer"},
    {R"("speed": "fast")", "fields.speed: expected a number"},
    {R"("speed": 1e39)", "fields.speed: expected a number"},
    {R"("label": 5)", "fields.label: expected a string"},
    {R"("size": [1, 2, 3])", "fields.size: expected a list of 2 numbers"},
    {R"("offset": {"x": 1})", "fields.offset: expected a list of 3 numbers"},
    {R"("tint": [1, 0])", "fields.tint: expected a colour (list of 3 or 4 numbers)"},
    {R"("prices": [100, 2.5])", "fields.prices: expected a list of integers"},
    {R"("prices": 100)", "fields.prices: expected a list of integers"},
    {R"("weights": [1, "2"])", "fields.weights: expected a list of numbers"},
    {R"("names": ["a", 1])", "fields.names: expected a list of strings"},
    {R"("points": [[1, 2, 3], [1, 2]])", "fields.points: expected a list of 3-number lists"},
    {R"("target": 5)", "fields.target: expected an object id (string) or null"},
    {R"("target": "nope")", R"(fields.target: no object "nope" in this file)"},
    {R"("targets": "p")", "fields.targets: expected a list of object ids"},
    {R"("targets": ["p", 3])", "fields.targets[1]: expected an object id (string) or null"},
    {R"("targets": ["p", "ghost"])", R"(fields.targets[1]: no object "ghost" in this file)"},
    {R"("panel": "p")", R"(fields.panel: object "p" has no Panel component)"},
    {R"("panels": ["x", "p"])", R"(fields.panels[1]: object "p" has no Panel component)"},
    {R"("anyBehaviour": "x")", R"(fields.anyBehaviour: object "x" has no Behaviour component)"},
    {R"("peer": "x")", R"(fields.peer: object "x" has no Probe component)"},
    {R"("onClick": {"target": "p"})",
     "fields.onClick: expected a list of bindings {target, class, op, arg}"},
    {R"("onClick": ["p"])",
     R"(fields.onClick[0]: expected a binding {"target": ID, "class": NAME, "op": NAME, "arg": optional})"},
    {R"("onClick": [{"class": "Probe", "op": "Play"}])",
     "fields.onClick[0].target: missing: the id of the object to call"},
    {R"("onClick": [{"target": "p", "op": "Play"}])",
     "fields.onClick[0].class: missing: the class of the component to call"},
    {R"("onClick": [{"target": "p", "class": "Probe"}])",
     "fields.onClick[0].op: missing: the operation to call"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Play", "when": 1}])",
     "fields.onClick[0].when: unknown key (allowed: target, class, op, arg)"},
    {R"("onClick": [{"target": "q", "class": "Probe", "op": "Play"}])",
     R"(fields.onClick[0].target: no object "q" in this file)"},
    {R"("onClick": [{"target": "p", "class": "Prob", "op": "Play"}])",
     R"(fields.onClick[0].class: unknown component type "Prob" (no such class is registered))"},
    {R"("onClick": [{"target": "x", "class": "Probe", "op": "Play"}])",
     R"(fields.onClick[0].target: object "x" has no Probe component)"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Ply"}])",
     R"(fields.onClick[0].op: Probe has no operation "Ply")"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Play", "arg": 1}])",
     "fields.onClick[0].arg: Probe.Play takes no argument"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Blink", "arg": "x"}])",
     "fields.onClick[0].arg: Probe.Blink takes no argument"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Pick"}])",
     "fields.onClick[0].arg: missing: Probe.Pick takes an integer"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Pick", "arg": 2.5}])",
     "fields.onClick[0].arg: Probe.Pick takes an integer"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Volume", "arg": "loud"}])",
     "fields.onClick[0].arg: Probe.Volume takes a number"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Say"}])",
     "fields.onClick[0].arg: missing: Probe.Say takes a string"},
    {R"("onClick": [{"target": "p", "class": "Probe", "op": "Say", "arg": 3}])",
     "fields.onClick[0].arg: Probe.Say takes a string"},
};

class SceneFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        registerSceneTestTypes();
        // Made after the test types are registered, as the scenes here name those types.
        catalog_ = std::make_unique<ComponentCatalog>();
    }

    // Parses text that must be refused and returns the message for the caller to compare. The
    // checks are EXPECTs because an ASSERT cannot be used in a function that returns a value;
    // should the text be accepted, the failure prints it and the error is still returned.
    std::string refusal(const std::string& text, const std::string& fileName = "bad.json") {
        std::string error;
        auto file = SceneFile::parse(text, fileName, *catalog_, error);
        EXPECT_FALSE(file.has_value()) << "accepted: " << text;
        EXPECT_FALSE(error.empty());
        return error;
    }

    World world_; // claims the main thread for the catalog's prototypes
    // Declared after world_ and so destroyed before it, while the world is still there.
    std::unique_ptr<ComponentCatalog> catalog_;
};

// Goes through a real file and read(), not parse(), so the cases also cover loading. The messages
// start with the bare file name, without the temporary folder. The case with 100000 nested lists
// must end in an ordinary refusal like the others, not in a stack overflow.
TEST_F(SceneFileTest, RefusesEachKindOfBadFileWithOneMessageNamingFileAndPath) {
    TempAssets assets("bad-files");
    for (const auto& c : kBadFiles) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto file = SceneFile::read(assets.write("bad.json", c.text), *catalog_, error);
        EXPECT_FALSE(file.has_value());
        // substr stops at the end of a shorter error, so a message cut short fails the comparison
        // and does not throw.
        if (c.prefix)
            EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
        else
            EXPECT_EQ(error, c.message);
        // This matters most for the prefix cases, whose remaining text is not compared otherwise.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST_F(SceneFileTest, RefusesFieldValuesOfTheWrongKindOrWithBadReferences) {
    for (const auto& c : kBadFields) {
        SCOPED_TRACE(c.field);
        // "x" is listed first, which makes the Probe's object objects[1], as the expected path
        // says. It is also the target for references that need an object without a Probe.
        std::string text = scene(R"({"id": "x", "components": [{"type": "Panel"}]},
            {"id": "p", "components": [{"type": "Probe", "fields": {)" +
                                 c.field + "}}]}");
        EXPECT_EQ(refusal(text), "bad.json: objects[1].components[0]." + c.message);
    }
}

// The values lean on the lenient side of the rules: a whole number for a float, a colour of three
// numbers, an empty list, null references and a null argument. "p" also names "x", which comes
// after it and is its child.
TEST_F(SceneFileTest, AcceptsEveryFieldKindAndResolvesReferencesToFileIndices) {
    std::string error;
    auto file = SceneFile::parse(R"({"scene": "T", "note": "notes are comments", "objects": [
        {"id": "p", "note": "the probe", "components": [{"type": "Probe", "note": "x", "fields": {
            "flag": true, "count": -3, "speed": 2, "label": "x", "size": [1, 2],
            "offset": [1, 2, 3], "tint": [1, 0.5, 0], "prices": [], "weights": [1, 2.5],
            "names": ["a"], "points": [[1, 2, 3]], "target": null, "targets": ["x", null, "p"],
            "panel": "x", "anyBehaviour": "p", "peer": "p",
            "onClick": [{"target": "p", "class": "Probe", "op": "Volume"},
                        {"target": "p", "class": "Probe", "op": "Volume", "arg": 3},
                        {"target": "p", "class": "Probe", "op": "Pick", "arg": 4},
                        {"target": "p", "class": "Probe", "op": "Blink", "arg": null}]}}]},
        {"id": "x", "parent": "p", "components": [{"type": "Probe", "enabled": false}, {"type": "Panel"}]}]})",
                                 "good.json", *catalog_, error);
    ASSERT_TRUE(file) << error;
    const auto& things = file->blueprint().things;
    ASSERT_EQ(things.size(), 2u);
    EXPECT_EQ(file->idOf(1), "x");
    // indexOf undoes idOf and gives -1 for an id that the file does not have.
    EXPECT_EQ(file->indexOf("x"), 1);
    EXPECT_EQ(file->indexOf("nobody"), -1);
    const auto& p = things[0];
    EXPECT_EQ(things[1].parent, 0);
    EXPECT_FALSE(things[1].parts[0].enabled);
    // Searches the fields of the first component of "p" by name. A missing field throws with its
    // name, which gtest reports as a failure, since there is no field to return a reference to.
    auto field = [&](const std::string& name) -> const Blueprint::Field& {
        for (const auto& f : p.parts[0].fields)
            if (f.info->name == name) return f;
        throw std::runtime_error("no field " + name);
    };
    // std::get throws when the variant holds another type, so these lines check the stored type
    // along with the value: speed is written as 2 but has to be held as a float.
    EXPECT_EQ(std::get<int>(field("count").value), -3);
    EXPECT_EQ(std::get<float>(field("speed").value), 2.0f);
    EXPECT_EQ(std::get<glm::vec4>(field("tint").value), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(std::get<std::vector<float>>(field("weights").value), (std::vector<float>{1, 2.5f}));
    // A null keeps its place in the list as object -1, so ["x", null, "p"] still has three entries
    // and "x" is index 1.
    ASSERT_EQ(field("targets").refs.size(), 3u);
    EXPECT_EQ(field("targets").refs[0].object, 1);
    EXPECT_EQ(field("targets").refs[1].object, -1);
    EXPECT_EQ(field("panel").refs[0].object, 1);
    EXPECT_EQ(field("panel").refs[0].component, 1); // the Panel, not the Probe before it
    const auto& b = field("onClick").bindings;
    // Four bindings also means that Blink was accepted with "arg": null, which counts as no
    // argument.
    ASSERT_EQ(b.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b[0].arg)); // a slider passes its value
    // The type follows the operation and not the way the number is written: 3 becomes a float for
    // Volume, while 4 stays an int for Pick.
    EXPECT_EQ(std::get<float>(b[1].arg), 3.0f);
    EXPECT_EQ(std::get<int>(b[2].arg), 4);
    // A target is a pair of indices: object 0 is "p", and component 0 is its Probe.
    EXPECT_EQ(b[2].target.object, 0);
    EXPECT_EQ(b[2].target.component, 0);
}

// Nested to the limit, with every parent later in the file: each object finds its root, and a
// template root makes its whole chain a template.
TEST_F(SceneFileTest, ObjectsNestedToTheLimitFindTheirRootWhereverItStands) {
    // One object more than the limit gives the deepest one exactly kMaxNesting parents, the most
    // that is accepted. One further object would be refused, as in the table of bad files.
    std::string objects = chain(SceneFile::kMaxNesting + 1, true);
    const std::string root = R"({"id": "c0"})";
    // The searched text occurs once: the other objects have a "parent" after the id, so their
    // braces do not close there.
    objects.replace(objects.find(root), root.size(), R"({"id": "c0", "template": true})");
    // A second, ordinary tree, again with the child before its root, shows that the template flag
    // stays within its own chain.
    objects += R"(, {"id": "leaf", "parent": "r"}, {"id": "r"})";
    std::string error;
    auto file = SceneFile::parse(scene(objects), "t.json", *catalog_, error);
    ASSERT_TRUE(file) << error;
    const auto& o = file->blueprint().things;
    // The reversed chain fills indices 0 to top, with the deepest object at 0 and c0 at top.
    const int top = SceneFile::kMaxNesting; // c0 is listed last of the chain
    // The chain has top + 1 objects, and "leaf" and "r" bring it to top + 3.
    ASSERT_EQ(o.size(), static_cast<size_t>(top + 3));
    const std::vector<int> roots = SceneFile::rootsOf(o);
    for (int i = 0; i <= top; ++i) {
        // This includes c0 itself, since a root counts as its own root.
        EXPECT_EQ(roots[static_cast<size_t>(i)], top) << file->idOf(static_cast<size_t>(i));
        EXPECT_TRUE(o[static_cast<size_t>(i)].isTemplate) << file->idOf(static_cast<size_t>(i));
    }
    // "leaf" stands at top + 1 and "r", its root, at top + 2.
    EXPECT_EQ(roots[static_cast<size_t>(top + 1)], top + 2);
    EXPECT_EQ(roots[static_cast<size_t>(top + 2)], top + 2);
    EXPECT_FALSE(o[static_cast<size_t>(top + 1)].isTemplate);
}

TEST_F(SceneFileTest, NeverCrashesOnTruncatedOrOddInput) {
    const std::string good = scene(R"(
        {"id": "w", "name": "Window", "active": false, "components": [{"type": "Panel", "fields": {"fill": 0.5}}]},
        {"id": "p", "parent": "w", "components": [{"type": "Probe", "fields": {
            "targets": ["w"], "panel": "w",
            "onClick": [{"target": "p", "class": "Probe", "op": "Say", "arg": "hi"}]}}]})");
    std::string error;
    // The whole text has to be accepted first; otherwise the refusals below could come from some
    // other fault and not from the cut.
    ASSERT_TRUE(SceneFile::parse(good, "t.json", *catalog_, error)) << error;
    // Tries each shorter beginning, from the empty text to the one lacking only the final brace.
    // None of them is complete JSON, so all must be refused.
    for (size_t n = 0; n < good.size(); ++n) {
        // Without this, a message from the round before could satisfy the check on the error.
        error.clear();
        auto file = SceneFile::parse(good.substr(0, n), "t.json", *catalog_, error);
        EXPECT_FALSE(file) << n;
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the file name.
        EXPECT_EQ(error.rfind("t.json: ", 0), 0u) << error;
    }
    // Some of these are valid JSON of the wrong shape. The last two are broken as text: bytes that
    // are not UTF-8, and an escape for half of a surrogate pair.
    for (const char* odd :
         {"0", "true", "{}", R"({"scene": ["T"]})", R"({"scene": "T", "objects": [[]]})",
          R"({"scene": "T", "objects": [{"id": "a", "components": [null]}]})", "\xff\xfe",
          R"({"scene": "T\ud800", "objects": []})"}) {
        error.clear();
        EXPECT_FALSE(SceneFile::parse(odd, "t.json", *catalog_, error)) << odd;
        EXPECT_EQ(error.rfind("t.json: ", 0), 0u) << error;
    }
}

TEST_F(SceneFileTest, CheckScenesReportsOneMessagePerBadFileAndDuplicateNames) {
    TempAssets assets("check");
    assets.write("a.json", scene(R"({"id": "a"})"));
    // scene() names its scene "T" as well, so this file is sound by itself and clashes only with
    // a.json.
    assets.write("b.json", R"({"scene": "T", "objects": []})");
    assets.write("c.json", scene(R"({"id": "a", "components": [{"type": "Nope"}]})"));
    assets.write("d.json", "{");
    assets.write("notes.txt", "not a scene");
    auto problems = checkScenes(assets.dir());
    // Of five files three are reported, in order of file name. The name clash is charged to
    // b.json, the later of the two, so a.json stays without a message, and notes.txt is passed
    // over because it is not a .json file.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], R"(b.json: scene: "T" is also the name of a.json)");
    EXPECT_EQ(
        problems[1],
        R"(c.json: objects[0].components[0].type: unknown component type "Nope" (no such class is registered))");
    EXPECT_EQ(problems[2].rfind("d.json: malformed JSON: ", 0), 0u) << problems[2];

    // A folder of its own keeps the faulty files above out of this check.
    TempAssets good("check-good");
    good.write("a.json", scene(R"({"id": "a"})"));
    EXPECT_TRUE(checkScenes(good.dir()).empty());
    // A missing folder is one problem and not an empty result, which would read as success.
    EXPECT_EQ(checkScenes(good.dir() / "missing").size(), 1u);
}

TEST_F(SceneFileTest, ReadingAMissingFileIsARefusalNotACrash) {
    std::string error;
    EXPECT_FALSE(SceneFile::read("/nonexistent/garage.json", *catalog_, error));
    // The message gives only the file name, not the folder that was asked for.
    EXPECT_EQ(error, "garage.json: cannot be read (no such file)");
}

} // namespace
} // namespace fl::scenetest
