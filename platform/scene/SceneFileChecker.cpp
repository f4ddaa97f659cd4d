/*
 * Checks a scene's JSON tree and fills a SceneFile from it along the way. check gathers the
 * sources (the scene, the choices read, the included parts) into one flat list of entries, and an
 * entry's place there is its object's index everywhere else. The first pass reads what needs no
 * other object and registers the ids; then parents become indices; field values come last, because
 * a reference may name a later object and needs its components. These steps share ids_, parents_
 * and rootFlags_, so their order matters. The first fault ends the whole check through fail.
 */
#include "platform/scene/SceneFileChecker.h"

#include "platform/core/JsonFile.h"
#include "platform/core/JsonTree.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/ComponentCatalog.h"

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace fl {
namespace {

using Json = JsonTree::Value;

using Path = SceneFileChecker::Path;

// Callers go on as if the tested value were good, so this must not return: refuse has to throw.
[[noreturn]] void fail(const Path& p, std::string what) {
    DataReader::refuse(p, std::move(what));
}

} // namespace

// dump adds the quotes and the escapes. With its default settings it throws on text that is not
// valid UTF-8.
std::string jsonQuoted(std::string_view s) {
    return nlohmann::json(std::string(s)).dump();
}

// Good for one call per checker: the result is moved out at the end, and the lists and maps filled
// on the way are not reset.
SceneFile SceneFileChecker::check(const Json& doc) {
    // self and root stay in use while readChoices and readIncludes add more sources, so sources_
    // must keep references to its elements valid as it grows.
    Source& self = addSource({});
    const Path& root = self.root;
    if (!doc.isObject())
        fail(root, "expected an object {\"scene\": NAME, \"objects\": [...]} at the top level");
    read_.keys(doc, root, {"scene", "objects", "includes", "chosenBy", "choices"});
    const Json scene = doc.find("scene");
    if (!scene.present())
        fail(root / "scene", "missing: every scene file names its scene (\"scene\": NAME)");
    if (!scene.isString() || scene.string().empty())
        fail(root / "scene", "expected the scene's name (a non-empty string)");
    out_.sceneName_ = std::string(scene.string());
    self.list = objectList(doc, self);
    // Choices go before includes. That order sets the source numbers, the order of parts() and the
    // order of the objects in the blueprint.
    readChoices(doc, root);
    readIncludes(doc, root);

    // The scene's own objects first, then the chosen choices', then each part's, in the order
    // of "includes".
    for (const Source& src : sources_)
        for (size_t j = 0; j < src.list.size(); ++j) entries_.push_back({&src, j});
    // The number of objects is final from here on, so everything indexed by object is sized once
    // and can be filled in any order.
    const size_t n = entries_.size();
    out_.blueprint_.things.resize(n);
    out_.origins_.resize(n);
    parents_.assign(n, {});
    rootFlags_.assign(n, {false, false});
    ids_.reserve(n);
    // This has to finish for all objects before the next steps, which look ids up across every
    // source.
    for (size_t i = 0; i < n; ++i) firstPass(objectAt(i), pathOf(i), i);
    checkChoiceRoots();
    resolveParents();
    // The loop counter is a member because reference and binding read it: it tells checkCrossing
    // which object the field being read belongs to.
    for (at_ = 0; at_ < n; ++at_) secondPass(objectAt(at_), pathOf(at_), at_);
    return std::move(out_);
}

// Numbers follow the order of adding: the scene gets 0, the first part 1. Origin::source holds
// this number, and pathOf finds the part's name at number - 1 in parts_, so a source added after
// the scene needs its entry there, in the same order.
SceneFileChecker::Source& SceneFileChecker::addSource(std::string file) {
    Source& s = sources_.emplace_back();
    s.number = static_cast<int>(sources_.size()) - 1;
    s.file = std::move(file);
    // The path is made from the stored name, not from the parameter, which has been moved from by
    // now.
    s.root = Path{nullptr, {}, -1, s.file};
    s.objects = s.root / "objects";
    return s;
}

// Describes object k as seen from object `from`. The file is named when the two come from
// different sources, as in "objects[2] of parts/menu.json"; an empty source name means the scene,
// which goes by fileName_.
std::string SceneFileChecker::where(size_t k, size_t from) const {
    const Entry& e = entries_[k];
    std::string s = "objects[" + std::to_string(e.index) + "]";
    if (e.src != entries_[from].src) s += " of " + (e.src->file.empty() ? fileName_ : e.src->file);
    return s;
}

std::string SceneFileChecker::scope() const {
    return sources_.size() > 1 ? "in this scene or its parts" : "in this file";
}

// The list is required even when there is nothing in it: an absent "objects" is refused, an empty
// array is not.
SceneFileChecker::Json SceneFileChecker::objectList(const Json& doc, const Source& src) {
    const Json objects = doc.find("objects");
    if (!objects.present()) fail(src.objects, "missing: a list of objects (it may be empty)");
    if (!objects.isArray()) fail(src.objects, "expected a list of objects");
    return objects;
}

// Reads the parts in list order, each one in full before the next entry is looked at. An absent
// "includes" is the same as an empty one.
void SceneFileChecker::readIncludes(const Json& doc, const Path& root) {
    const Json inc = doc.find("includes");
    if (!inc.present()) return;
    const Path ip = root / "includes";
    if (!inc.isArray())
        fail(ip, "expected a list of part files (paths under the scenes folder, such as "
                 "\"parts/menu_sound.json\")");
    for (size_t i = 0; i < inc.size(); ++i) {
        const Path pi = ip[i];
        const Json v = inc[i];
        if (!v.isString() || v.string().empty())
            fail(pi, "expected a part file (a path under the scenes folder)");
        const std::string rel(v.string());
        checkPartPath(rel, pi);
        // The earlier entries have passed the string test in their own turn, so their text can be
        // compared here.
        for (size_t j = 0; j < i; ++j)
            if (inc[j].string() == rel)
                fail(pi, jsonQuoted(rel) + " is already included (includes[" + std::to_string(j) +
                             "])");
        readPart(rel, pi);
    }
}

// Loads one part file as a new source. The path `inc` is where the scene names the part: faults in
// finding the file are reported there, faults inside it under the part's own root.
SceneFileChecker::Source& SceneFileChecker::readPart(const std::string& rel, const Path& inc) {
    if (scenesDir_.empty())
        fail(inc, "a scene given as text cannot include parts: read it from its file");
    std::string text;
    if (!readTextFile(scenesDir_ / rel, text))
        fail(inc, "cannot read " + rel + " (no such file in the scenes folder)");
    // Added before the text is parsed, so that malformed JSON is already reported under the part's
    // name.
    Source& part = addSource(rel);
    std::string why;
    auto tree = JsonTree::parse(text, why);
    if (!tree) fail(part.root, "malformed JSON: " + why);
    // The part's object list is read again in both passes, long after this function returns, so
    // its tree is moved into trees_ first and the root is taken from the stored tree.
    const Json partDoc = trees_.emplace_back(std::move(*tree)).root();
    checkPart(partDoc, part);
    return part;
}

// "chosenBy" and "choices" come together or not at all. Every choice has its keys and names
// checked, also those that are not read; the part file of an unread choice is not opened.
void SceneFileChecker::readChoices(const Json& doc, const Path& root) {
    const Json by = doc.find("chosenBy");
    const Json list = doc.find("choices");
    if (!by.present() && !list.present()) return;
    const Path bp = root / "chosenBy", cp = root / "choices";
    if (!by.present())
        fail(bp, "missing: a scene with \"choices\" names the key they are chosen by "
                 "(\"chosenBy\": KEY)");
    if (!by.isString() || by.string().empty())
        fail(bp, "expected the key the choice is made by (a non-empty string)");
    if (!list.present())
        fail(cp, "missing: the parts chosen from, [{\"part\": FILE, \"root\": ID}, ...]");
    if (!list.isArray())
        fail(cp, "expected a list of choices [{\"part\": FILE, \"root\": ID}, ...]");
    out_.chosenBy_ = std::string(by.string());
    const Json inc = doc.find("includes");
    for (size_t i = 0; i < list.size(); ++i) {
        const Path pi = cp[i];
        const Json c = list[i];
        if (!c.isObject()) fail(pi, "expected a choice {\"part\": FILE, \"root\": ID}");
        read_.keys(c, pi, {"part", "root"});
        const Json part = c.find("part"), rootId = c.find("root");
        const Path pp = pi / "part", rp = pi / "root";
        if (!part.present()) fail(pp, "missing: the part file (a path under the scenes folder)");
        if (!part.isString() || part.string().empty())
            fail(pp, "expected a part file (a path under the scenes folder)");
        if (!rootId.present())
            fail(rp, "missing: the id of the part's object that the rest of the scene names");
        if (!rootId.isString() || rootId.string().empty())
            fail(rp, "expected an object id (a non-empty string)");
        const std::string rel(part.string());
        checkPartPath(rel, pp);
        // Neither a file nor a root id may appear in two choices. absentRoots_ is keyed by root
        // id, so this also keeps one skipped choice from hiding another there.
        for (size_t j = 0; j < i; ++j) {
            const std::string at = " (choices[" + std::to_string(j) + "])";
            if (list[j].find("part").string() == rel)
                fail(pp, jsonQuoted(rel) + " is already a choice" + at);
            if (list[j].find("root").string() == rootId.string())
                fail(rp, jsonQuoted(rootId.string()) + " is already the root of a choice" + at);
        }
        for (size_t j = 0; j < inc.size(); ++j)
            if (inc[j].string() == rel)
                fail(pp, jsonQuoted(rel) + " is also included (includes[" + std::to_string(j) +
                             "]): a choice is read only when it is the one chosen");
        // choice_ counts from 1. With 2 and three choices, i = 1 is read while 0 and 2 are
        // skipped; with 7 all three are skipped; without a value all are read.
        if (choice_ && *choice_ != static_cast<int>(i) + 1) {
            // The root id of a skipped choice is remembered, so that reference can tell it from an
            // id that does not exist and read it as empty.
            absentRoots_.emplace(rootId.string(), static_cast<int>(i));
            continue;
        }
        Source& src = readPart(rel, pp);
        // A source with choiceRoot set counts as a choice in checkChoiceRoots and checkCrossing;
        // included parts and the scene leave it unset.
        src.choiceRoot = rootId.string();
        src.choice = static_cast<int>(i);
    }
}

// Needs the ids of all objects, so it runs after the first pass. Finding the id is not enough: the
// object must come from the choice's own file, not from the scene or another part.
void SceneFileChecker::checkChoiceRoots() {
    if (sources_.empty()) return;
    const Path cp = sources_.front().root / "choices";
    for (const Source& src : sources_) {
        if (!src.choiceRoot) continue;
        auto it = ids_.find(*src.choiceRoot);
        if (it == ids_.end() || entries_[static_cast<size_t>(it->second)].src != &src)
            fail(cp[static_cast<size_t>(src.choice)] / "root",
                 "no object " + jsonQuoted(*src.choiceRoot) + " in " + src.file +
                     " (a choice's root is one of its own objects)");
    }
    // An id that is both would name another object when the choice is not read.
    for (const auto& [id, choice] : absentRoots_)
        if (auto it = ids_.find(id); it != ids_.end())
            fail(cp[static_cast<size_t>(choice)] / "root",
                 jsonQuoted(id) + " is the root of a choice and the id of " +
                     out_.pathOf(static_cast<size_t>(it->second)));
}

// Guards the way into a choice, not the way out: objects of a choice may name those of the scene.
// With a choice whose root is "a" and which also holds "b", a reference field of the scene may
// name "a" but not "b". Parents and bindings pass `reference` as false and may name neither, since
// they have no empty reading for a choice that was not read.
void SceneFileChecker::checkCrossing(size_t from, size_t to, const Path& p, bool reference) const {
    const Source* in = entries_[to].src;
    if (!in->choiceRoot || in == entries_[from].src) return;
    if (reference && out_.idOf(to) == *in->choiceRoot) return;
    fail(p, "names " + where(to, from) + ", which belongs to the choice " + in->file +
                ": from outside a choice only its root (" + jsonQuoted(*in->choiceRoot) +
                ") may be named, and only by a reference field");
}

void SceneFileChecker::checkPartPath(const std::string& rel, const Path& p) {
    const std::filesystem::path path(rel);
    // The three tests differ on Windows: "C:x.json" has a root name and "/x.json" a root
    // directory, yet neither is absolute there.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory())
        fail(p, jsonQuoted(rel) + ": a part is named relative to the scenes folder");
    // Compares whole pieces of the path, so "parts/../x.json" is refused and "a..b.json" is not.
    for (const auto& piece : path)
        if (piece == "..")
            fail(p, jsonQuoted(rel) + ": a part lies inside the scenes folder (no \"..\")");
    if (path.extension() != ".json") fail(p, jsonQuoted(rel) + ": expected a .json file");
}

// Checks the top level of a part and keeps its object list; the objects themselves are checked
// later, together with the scene's.
void SceneFileChecker::checkPart(const Json& doc, Source& part) {
    const Path& root = part.root;
    if (!doc.isObject())
        fail(root, "expected an object {\"part\": NAME, \"objects\": [...]} at the top level");
    // "scene" and "includes" are looked for ahead of the general key check, so that these two
    // mistakes get a message that explains them.
    if (doc.find("scene").present())
        fail(root / "scene", "a scene file, not a part: a part is {\"part\": NAME, "
                             "\"objects\": [...]} and joins the scenes that include it");
    if (doc.find("includes").present())
        fail(root / "includes", "a part cannot include other parts: list every part in the "
                                "scene's \"includes\"");
    read_.keys(doc, root, {"part", "objects"});
    const Json name = doc.find("part");
    if (!name.present()) fail(root / "part", "missing: every part names itself (\"part\": NAME)");
    if (!name.isString() || name.string().empty())
        fail(root / "part", "expected the part's name (a non-empty string)");
    part.list = objectList(doc, part);
    // Runs once for each source added after the scene, before another is added, which keeps
    // parts_[k - 1] the name of source k.
    out_.parts_.push_back(part.file);
}

// Reads all of an object that can be judged without knowing the others. What depends on them is
// put aside: the parent's id in parents_, the persistent and template flags in rootFlags_, and the
// field values stay in the tree for the second pass.
void SceneFileChecker::firstPass(const Json& o, const Path& p, size_t i) {
    if (!o.isObject()) fail(p, "expected an object {\"id\": ID, ...}");
    read_.keys(o, p,
               {"id", "name", "parent", "active", "tag", "position", "rotation", "scale",
                "persistent", "template", "components"});
    Blueprint::Thing& d = thing(i);
    SceneFile::Origin& origin = out_.origins_[i];

    const Json id = o.find("id");
    if (!id.present()) fail(p / "id", "missing: every object needs an id unique in the file");
    if (!id.isString() || id.string().empty()) fail(p / "id", "expected a non-empty string");
    const std::string_view idText = id.string();
    // One map serves all sources, so an id must be unique across the scene and the parts read with
    // it. On a clash emplace leaves the first owner in place, and the message names it.
    auto [at, fresh] = ids_.emplace(idText, static_cast<int>(i));
    if (!fresh)
        fail(p / "id", jsonQuoted(idText) + " is already the id of " +
                           where(static_cast<size_t>(at->second), i));
    origin.id = std::string(idText);
    origin.source = entries_[i].src->number;
    origin.index = static_cast<int>(entries_[i].index);
    // The id stands in as the name of an object that gives none.
    d.name = origin.id;
    read_.text(o, p, "name", d.name);
    read_.text(o, p, "tag", d.tag);
    read_.boolean(o, p, "active", d.active);
    read_.boolean(o, p, "persistent", rootFlags_[i].first);
    read_.boolean(o, p, "template", rootFlags_[i].second);
    read_.vec3(o, p, "position", d.position);
    glm::vec3 euler{0};
    read_.vec3(o, p, "rotation", euler);
    d.rotation = quatFromEuler(euler);
    read_.vec3(o, p, "scale", d.scale);
    // null means no parent, like leaving the key out. The id is kept as text because the parent
    // may come later in the list.
    if (const Json par = o.find("parent"); par.present() && !par.isNull()) {
        if (!par.isString()) fail(p / "parent", "expected an object id (string) or null");
        parents_[i] = par.string();
    }

    const Json comps = o.find("components");
    if (!comps.present()) return;
    const Path cp = p / "components";
    if (!comps.isArray()) fail(cp, "expected a list of components");
    // One part per JSON entry, in the same order: the second pass finds the component's fields by
    // the same j, and Target::component counts in this list.
    d.parts.resize(comps.size());
    for (size_t j = 0; j < comps.size(); ++j) {
        const Json c = comps[j];
        const Path pj = cp[j];
        if (!c.isObject()) fail(pj, "expected an object {\"type\": NAME, \"fields\": {...}}");
        read_.keys(c, pj, {"type", "enabled", "fields"});
        const Json type = c.find("type");
        if (!type.present()) fail(pj / "type", "missing: the component's class name");
        if (!type.isString()) fail(pj / "type", "expected a class name (string)");
        const ClassInfo* cls = cat_.find(type.string());
        if (!cls)
            fail(pj / "type", "unknown component type " + jsonQuoted(type.string()) +
                                  " (no such class is registered)");
        Blueprint::Part& part = d.parts[j];
        part.cls = cls;
        read_.boolean(c, pj, "enabled", part.enabled);
        // Only switching off is refused. "enabled": true is accepted for any class.
        if (!part.enabled && !cat_.isBehaviour(*cls))
            fail(pj / "enabled", cls->name + " is not a behaviour and cannot be disabled");
        // Just the shape is tested here, which lets the second pass go through the keys without
        // testing it again.
        if (const Json f = c.find("fields"); f.present() && !f.isObject())
            fail(pj / "fields", "expected an object of field values {\"name\": value}");
    }
}

// Works in three steps that build on each other: ids to indices, then cycles and depth, then the
// root flags. The last one calls rootsOf, which would not end on a cycle, so the cycle test must
// come first.
void SceneFileChecker::resolveParents() {
    const size_t n = out_.blueprint_.things.size();
    for (size_t i = 0; i < n; ++i) {
        if (!parents_[i]) continue;
        auto it = ids_.find(*parents_[i]);
        if (it == ids_.end())
            fail(pathOf(i) / "parent", "no object " + jsonQuoted(*parents_[i]) + " " + scope());
        checkCrossing(i, static_cast<size_t>(it->second), pathOf(i) / "parent", false);
        thing(i).parent = it->second;
    }
    // Walk each parent chain once; 1 = on the chain being walked, 2 = known to end at a root.
    std::vector<char> state(n, 0);
    std::vector<int> depth(n, 0); // parents above the object, once its state is 2
    std::vector<int> chain;
    for (size_t i = 0; i < n; ++i) {
        chain.clear();
        int k = static_cast<int>(i);
        // The climb ends above a root (k is -1), at an object settled by an earlier chain (state
        // 2), or at one already on this chain (state 1), which is a cycle.
        while (k >= 0 && state[static_cast<size_t>(k)] == 0) {
            state[static_cast<size_t>(k)] = 1;
            chain.push_back(k);
            k = thing(static_cast<size_t>(k)).parent;
        }
        if (k >= 0 && state[static_cast<size_t>(k)] == 1) {
            std::string loop;
            // The chain may lead into the loop from outside. With parents 0 -> 1 -> 2 -> 1, the
            // chain is {0, 1, 2} and k is 1, so the message shows 1 -> 2 -> 1 and leaves 0 out.
            auto from = std::find(chain.begin(), chain.end(), k);
            for (auto c = from; c != chain.end(); ++c)
                loop += jsonQuoted(out_.idOf(static_cast<size_t>(*c))) + " -> ";
            loop += jsonQuoted(out_.idOf(static_cast<size_t>(k)));
            fail(pathOf(static_cast<size_t>(k)) / "parent",
                 "the parent chain " + loop + " is a cycle");
        }
        // From the top of the chain down: each one below the one above it.
        int d = k >= 0 ? depth[static_cast<size_t>(k)] + 1 : 0;
        // The chain was collected upwards, so it is walked in reverse. If it is {5, 3} and stopped
        // at an object of depth 1, d starts at 2: object 3 gets depth 2 and object 5 gets depth 3.
        for (auto c = chain.rbegin(); c != chain.rend(); ++c, ++d) {
            const size_t at = static_cast<size_t>(*c);
            state[at] = 2;
            // An object with 64 parents above it passes, one with 65 is refused.
            depth[at] = d;
            // Transforms and activation walk a chain at every change; no real scene nests
            // more than a few levels.
            if (d > SceneFile::kMaxNesting)
                fail(pathOf(at) / "parent", "objects nest deeper than " +
                                                std::to_string(SceneFile::kMaxNesting) +
                                                " levels here (" + jsonQuoted(out_.idOf(at)) +
                                                " has " + std::to_string(d) + " parents above it)");
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Blueprint::Thing& d = thing(i);
        auto [persistent, isTemplate] = rootFlags_[i];
        if (d.parent >= 0 && persistent)
            fail(pathOf(i) / "persistent",
                 "only a root object (no parent) can be persistent; its children go with it");
        if (d.parent >= 0 && isTemplate)
            fail(pathOf(i) / "template",
                 "only a root object (no parent) can be a template; its children belong to it");
        // Stays on the root, unlike the template flag, which is spread over the subtree below.
        // SceneBuilder::buildPersistent asks the root for it.
        d.persistent = persistent;
    }
    // Parents may come later in the file, so each object looks up its root; once per object,
    // so that a long parent chain costs no more than as many roots.
    const std::vector<int> roots = SceneFile::rootsOf(out_.blueprint_.things);
    for (size_t i = 0; i < n; ++i)
        thing(i).isTemplate = rootFlags_[static_cast<size_t>(roots[i])].second;
}

// Reads the field values of one object. By now every thing has its components and every id its
// index, so a field may refer to any object, before or after this one. The shapes tested in the
// first pass are relied on here.
void SceneFileChecker::secondPass(const Json& o, const Path& p, size_t i) {
    const Json comps = o.find("components");
    const Path cp = p / "components";
    for (size_t j = 0; j < comps.size(); ++j) {
        const Json fields = comps[j].find("fields");
        if (!fields.present()) continue;
        const Path pj = cp[j];
        const Path fp = pj / "fields";
        Blueprint::Part& cd = thing(i).parts[j];
        cd.fields.reserve(fields.size());
        for (size_t k = 0; k < fields.size(); ++k) {
            const std::string_view name = fields.key(k);
            const Path f = fp / name;
            // A key can stand twice in the tree, so each name is compared with those before it;
            // otherwise the blueprint would hold two values for one field.
            for (size_t m = 0; m < k; ++m)
                if (fields.key(m) == name) fail(f, "given twice");
            const FieldInfo* info = cd.cls->field(name);
            if (!info) {
                std::string names;
                for (auto& fi : cd.cls->fields) names += (names.empty() ? "" : ", ") + fi.name;
                fail(f, cd.cls->name + " has no field " + jsonQuoted(name) +
                            (names.empty() ? " (it has no scene-set fields)"
                                           : " (its fields: " + names + ")"));
            }
            Blueprint::Field fd;
            // The blueprint keeps this pointer to the field's description, which must therefore
            // outlive it.
            fd.info = info;
            readField(*info, fields[k], f, fd);
            cd.fields.push_back(std::move(fd));
        }
    }
}

// Does not return, since it ends in fail. The cases of readField count on that and use the value
// straight after the test.
void SceneFileChecker::wrong(const FieldInfo& f, const Path& p, std::string_view note) {
    std::string what = std::string("expected ") + fieldKindName(f.kind);
    if (!note.empty()) what += " (" + std::string(note) + ")";
    fail(p, std::move(what));
}

// Plain kinds go into d.value, references into d.refs and bindings into d.bindings. There is no
// conversion between kinds beyond what the DataReader helpers allow.
void SceneFileChecker::readField(const FieldInfo& f, const Json& v, const Path& p,
                                 Blueprint::Field& d) {
    switch (f.kind) {
    case FieldKind::Bool:
        if (!v.isBool()) wrong(f, p);
        d.value = v.boolean();
        return;
    case FieldKind::Int: {
        int i = 0;
        // The note is added for a number that does not fit, such as 3000000000; for something that
        // is no number the name of the kind says enough.
        if (!DataReader::toInt(v, i))
            wrong(f, p, v.isNumber() ? "a whole number that fits 32 bits" : "");
        d.value = i;
        return;
    }
    case FieldKind::Float: {
        float x = 0;
        if (!DataReader::toFloat(v, x)) wrong(f, p);
        d.value = x;
        return;
    }
    case FieldKind::String:
        if (!v.isString()) wrong(f, p);
        d.value = std::string(v.string());
        return;
    case FieldKind::Vec2: {
        glm::vec2 x{0};
        if (!DataReader::toVec<2>(v, x)) wrong(f, p);
        d.value = x;
        return;
    }
    case FieldKind::Vec3: {
        glm::vec3 x{0};
        if (!DataReader::toVec<3>(v, x)) wrong(f, p);
        d.value = x;
        return;
    }
    case FieldKind::Color: {
        glm::vec4 x{0, 0, 0, 1};
        if (!DataReader::toVec<4>(v, x, true)) wrong(f, p);
        d.value = x;
        return;
    }
    case FieldKind::IntList: {
        if (!v.isArray()) wrong(f, p);
        // Converted in place, one slot per element. In the lists of plain values a single bad
        // element refuses the whole field, and the message carries the path of the list, not of
        // the element.
        std::vector<int> out(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            if (!DataReader::toInt(v[i], out[i])) wrong(f, p);
        d.value = std::move(out);
        return;
    }
    case FieldKind::FloatList: {
        if (!v.isArray()) wrong(f, p);
        std::vector<float> out(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            if (!DataReader::toFloat(v[i], out[i])) wrong(f, p);
        d.value = std::move(out);
        return;
    }
    case FieldKind::StringList: {
        if (!v.isArray()) wrong(f, p);
        std::vector<std::string> out;
        out.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].isString()) wrong(f, p);
            out.emplace_back(v[i].string());
        }
        d.value = std::move(out);
        return;
    }
    case FieldKind::Vec3List: {
        if (!v.isArray()) wrong(f, p);
        std::vector<glm::vec3> out(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            if (!DataReader::toVec<3>(v[i], out[i])) wrong(f, p);
        d.value = std::move(out);
        return;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
        if (!v.isNull() && !v.isString()) wrong(f, p);
        // A single reference is stored as a list of one. null gives an empty target, not an empty
        // list.
        d.refs.push_back(reference(f, v, p));
        return;
    case FieldKind::ObjectRefList:
    case FieldKind::ComponentRefList:
        if (!v.isArray()) wrong(f, p);
        d.refs.reserve(v.size());
        // null entries are kept as empty targets, so positions and length match the JSON list.
        // Unlike in the value lists, faults are reported with the element's index.
        for (size_t i = 0; i < v.size(); ++i) {
            const Path pi = p[i];
            if (!v[i].isNull() && !v[i].isString())
                fail(pi, "expected an object id (string) or null");
            d.refs.push_back(reference(f, v[i], pi));
        }
        return;
    case FieldKind::Bindings:
        if (!v.isArray()) wrong(f, p);
        d.bindings.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) d.bindings.push_back(binding(v[i], p[i]));
        return;
    }
    // Every case above returns, so this is reached by a kind that has no case here.
    wrong(f, p);
}

// Refuses an unknown id, so the index returned is that of an existing object. It knows nothing of
// skipped choices: reference deals with those before calling it.
int SceneFileChecker::objectIndex(std::string_view id, const Path& p) const {
    auto it = ids_.find(id);
    if (it == ids_.end()) fail(p, "no object " + jsonQuoted(id) + " " + scope());
    return it->second;
}

// Turns an id into a target for the object at at_. The value must be null or a string, which
// readField has made sure of.
Blueprint::Target SceneFileChecker::reference(const FieldInfo& f, const Json& v,
                                              const Path& p) const {
    if (v.isNull()) return {};
    const std::string_view id = v.string();
    // The root of a choice that was not read: as null, as if the scene had written it so.
    if (!ids_.contains(id) && absentRoots_.contains(id)) return {};
    // Component -1 means the object itself, and an object reference is returned that way.
    Blueprint::Target t{objectIndex(id, p), -1, nullptr};
    checkCrossing(at_, static_cast<size_t>(t.object), p, true);
    if (f.kind != FieldKind::ComponentRef && f.kind != FieldKind::ComponentRefList) return t;
    // A component reference takes the first component in file order that the field accepts. If the
    // second and third of three would fit, the target gets component 1.
    const auto& comps = thing(static_cast<size_t>(t.object)).parts;
    for (size_t j = 0; j < comps.size(); ++j)
        if (cat_.accepts(f, *comps[j].cls)) {
            t.component = static_cast<int>(j);
            return t;
        }
    fail(p, "object " + jsonQuoted(id) + " has no " + cat_.nameOf(f.refType) + " component");
}

// Checks one binding down to its argument. Unlike a reference it cannot be empty: target, class
// and operation must all be given and exist.
Blueprint::BoundOp SceneFileChecker::binding(const Json& b, const Path& p) const {
    if (!b.isObject())
        fail(p, "expected a binding {\"target\": ID, \"class\": NAME, \"op\": NAME, \"arg\": "
                "optional}");
    read_.keys(b, p, {"target", "class", "op", "arg"}, false);
    const Json target = b.find("target");
    if (!target.present()) fail(p / "target", "missing: the id of the object to call");
    if (!target.isString()) fail(p / "target", "expected an object id (string)");
    const Json cls = b.find("class");
    if (!cls.present()) fail(p / "class", "missing: the class of the component to call");
    if (!cls.isString()) fail(p / "class", "expected a class name (string)");
    const Json op = b.find("op");
    if (!op.present()) fail(p / "op", "missing: the operation to call");
    if (!op.isString()) fail(p / "op", "expected an operation name (string)");

    const std::string_view id = target.string();
    const int obj = objectIndex(id, p / "target");
    // Passed as no reference, so even the root of a choice is refused: with another choice read,
    // there would be nothing to call.
    checkCrossing(at_, static_cast<size_t>(obj), p / "target", false);
    const ClassInfo* info = cat_.find(cls.string());
    if (!info)
        fail(p / "class", "unknown component type " + jsonQuoted(cls.string()) +
                              " (no such class is registered)");
    const auto& comps = thing(static_cast<size_t>(obj)).parts;
    int comp = -1;
    // Takes the first component that is of the named class or derived from it; comp < 0 in the
    // condition ends the search at the first match.
    for (size_t j = 0; j < comps.size() && comp < 0; ++j)
        if (comps[j].cls->isA(*info)) comp = static_cast<int>(j);
    if (comp < 0)
        fail(p / "target", "object " + jsonQuoted(id) + " has no " + info->name + " component");
    const std::string_view opName = op.string();
    // Looked up in the class the binding names, not in that of the component found, so an
    // operation that only a derived class has needs that class's name.
    const OpInfo* opInfo = info->op(opName);
    if (!opInfo) fail(p / "op", info->name + " has no operation " + jsonQuoted(opName));

    Blueprint::BoundOp out;
    out.target = {obj, comp, nullptr};
    out.op = std::string(opName);
    const Json arg = b.find("arg");
    // An "arg" of null counts as none. Where an argument is required, null is therefore reported
    // as missing, not as the wrong type.
    const bool hasArg = arg.present() && !arg.isNull();
    const std::string who = info->name + "." + out.op;
    const Path ap = p / "arg";
    // The kind of the operation decides about the argument: None and Sequence refuse one, Int and
    // String require one, and Float takes one or does without.
    switch (opInfo->kind) {
    case OpKind::None:
    case OpKind::Sequence:
        if (hasArg) fail(ap, who + " takes no argument");
        break;
    case OpKind::Int: {
        int i = 0;
        if (!hasArg) fail(ap, "missing: " + who + " takes an integer");
        if (!DataReader::toInt(arg, i)) fail(ap, who + " takes an integer");
        out.arg = i;
        break;
    }
    case OpKind::Float: {
        float x = 0;
        if (hasArg && !DataReader::toFloat(arg, x)) fail(ap, who + " takes a number");
        if (hasArg) out.arg = x; // without one the control passes its own value
        break;
    }
    case OpKind::String:
        if (!hasArg) fail(ap, "missing: " + who + " takes a string");
        if (!arg.isString()) fail(ap, who + " takes a string");
        out.arg = std::string(arg.string());
        break;
    }
    return out;
}

} // namespace fl
