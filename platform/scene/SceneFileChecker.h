#pragma once
#include "platform/core/DataReader.h"
#include "platform/core/JsonTree.h"
#include "platform/scene/SceneFile.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fl {

class ComponentCatalog;

// Reads a parsed document, and the parts it includes, into a SceneFile, refusing it at the first
// fault. Two passes over the objects of every file: the first learns every id and every
// component type, so references may point forwards and across files.
class SceneFileChecker {
  public:
    using Json = JsonTree::Value;
    // Paths carry a part's file name at their root, so a message says which file it is about:
    // "parts/x.json: objects[2].id".
    using Path = DataPath;
    // What check() throws for a bad file: the JSON path of the fault and what is wrong there.
    using Refused = DataReader::Refused;

    SceneFileChecker(const ComponentCatalog& catalog, std::string fileName,
                     std::filesystem::path scenesDir, SceneFile::Choice choice = std::nullopt)
        : cat_(catalog), fileName_(std::move(fileName)), scenesDir_(std::move(scenesDir)),
          choice_(choice) {}

    SceneFile check(const Json& doc);

  private:
    // A file whose objects join the scene: the scene file itself, then its parts.
    struct Source {
        std::string file; // the part's path under the scenes folder; empty for the scene file
        int number = 0;   // 0 for the scene file, k for its k-th part
        Path root;
        Path objects;
        Json list;
        // One of the scene's choices: the id of the one object other files may name, and
        // the choice's index in "choices".
        std::optional<std::string_view> choiceRoot;
        int choice = -1;
    };
    struct Entry {
        const Source* src;
        size_t index; // in its file's "objects"
    };

    Source& addSource(std::string file);
    Json objectAt(size_t i) const { return entries_[i].src->list[entries_[i].index]; }
    Path pathOf(size_t i) const { return entries_[i].src->objects[entries_[i].index]; }
    // How a message names object k, seen from a fault in object `from`.
    std::string where(size_t k, size_t from) const;
    std::string scope() const;

    Json objectList(const Json& doc, const Source& src);

    void readIncludes(const Json& doc, const Path& root);
    void readChoices(const Json& doc, const Path& root);
    // Reads part `rel` as a new source (the name checked and `inc` its place in the scene).
    Source& readPart(const std::string& rel, const Path& inc);
    // Objects outside a choice may name only its root, and as a reference only: `to` is what
    // object `from` names at `p`.
    void checkCrossing(size_t from, size_t to, const Path& p, bool reference) const;
    void checkChoiceRoots();

    static void checkPartPath(const std::string& rel, const Path& p);

    void checkPart(const Json& doc, Source& part);

    void firstPass(const Json& o, const Path& p, size_t i);

    void resolveParents();

    void secondPass(const Json& o, const Path& p, size_t i);

    [[noreturn]] static void wrong(const FieldInfo& f, const Path& p, std::string_view note = {});

    void readField(const FieldInfo& f, const Json& v, const Path& p, Blueprint::Field& d);

    int objectIndex(std::string_view id, const Path& p) const;

    Blueprint::Target reference(const FieldInfo& f, const Json& v, const Path& p) const;

    Blueprint::BoundOp binding(const Json& b, const Path& p) const;

    Blueprint::Thing& thing(size_t i) { return out_.blueprint_.things[i]; }
    const Blueprint::Thing& thing(size_t i) const { return out_.blueprint_.things[i]; }

    const ComponentCatalog& cat_;
    DataReader read_; // strict: the first fault refuses the file
    std::string fileName_;
    std::filesystem::path scenesDir_;
    SceneFile::Choice choice_;
    std::deque<Source> sources_; // never moves: paths point into it
    std::deque<JsonTree> trees_; // the parts' documents, alive while ids_ views them
    std::vector<Entry> entries_; // every object of the scene, by its index in out_
    SceneFile out_;
    std::unordered_map<std::string_view, int> ids_;         // views into the tree
    std::vector<std::optional<std::string_view>> parents_;  // as written
    std::vector<std::pair<bool, bool>> rootFlags_;          // persistent, template as written
    std::unordered_map<std::string_view, int> absentRoots_; // of the choices not read: index
    size_t at_ = 0;                                         // the object secondPass reads
};

// A string as JSON writes it (quoted and escaped), for messages.
std::string jsonQuoted(std::string_view s);

} // namespace fl
