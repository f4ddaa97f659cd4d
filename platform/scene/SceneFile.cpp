/*
 * Reads scene files at two depths. parse and read turn the whole text into a JSON tree and let
 * SceneFileChecker make the SceneFile from it, while the peek functions pick one or two strings
 * from an open stream. checkScenes runs the full read over the files filesIn lists and then
 * compares their scene names. The small index helpers serve the checker and the messages.
 */
#include "platform/scene/SceneFile.h"

#include "platform/core/JsonFile.h"
#include "platform/core/JsonTree.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneFileChecker.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace fl {

std::optional<SceneFile> SceneFile::parse(std::string_view text, const std::string& fileName,
                                          const ComponentCatalog& catalog, std::string& error,
                                          const std::filesystem::path& scenesDir, Choice choice) {
    std::string why;
    auto tree = JsonTree::parse(text, why);
    if (!tree) {
        error = fileName + ": malformed JSON: " + why;
        return std::nullopt;
    }
    // The checker reports a fault by throwing, and the throw ends here as one line of text. A
    // fault at the top level may have an empty path, in which case the message goes straight from
    // the file name to what is wrong.
    try {
        return SceneFileChecker(catalog, fileName, scenesDir, choice).check(tree->root());
    } catch (const SceneFileChecker::Refused& r) {
        error = fileName + ": " + (r.path.empty() ? "" : r.path + ": ") + r.what;
    } catch (const std::exception& e) {
        error = fileName + ": " + e.what();
    }
    return std::nullopt;
}

std::optional<SceneFile> SceneFile::read(const std::filesystem::path& path,
                                         const ComponentCatalog& catalog, std::string& error,
                                         Choice choice) {
    const std::string name = path.filename().string();
    // The error_code overload does not throw: a path that cannot be queried is reported like one
    // that does not exist.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = name + ": cannot be read (no such file)";
        return std::nullopt;
    }
    std::string text;
    if (!readTextFile(path, text)) {
        error = name + ": cannot be read";
        return std::nullopt;
    }
    return parse(text, name, catalog, error, path.parent_path(), choice);
}

std::optional<std::string> SceneFile::peekName(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The name comes first in every scene file: the file is read up to it, and the rest when
    // the scene loads.
    auto name = JsonTree::peekString(in, "scene");
    if (!name || name->empty()) return std::nullopt;
    return name;
}

std::optional<SceneFile::Head> SceneFile::peekHead(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The generated files put both right at the top, before the first list.
    auto found = JsonTree::peekStrings(in, {"scene", "chosenBy"});
    // A file without a scene name has no head at all, while a missing "chosenBy" only gives an
    // empty string.
    if (!found[0] || found[0]->empty()) return std::nullopt;
    return Head{std::move(*found[0]), found[1].value_or("")};
}

std::vector<std::filesystem::path> SceneFile::filesIn(const std::filesystem::path& assetsDir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // With ec a missing folder ends the loop at once instead of throwing, and the list stays
    // empty.
    for (auto it = std::filesystem::directory_iterator(assetsDir / "scenes", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec)) out.push_back(it->path());
    // Directory order is unspecified; sorting makes the result, and the messages of checkScenes,
    // the same on every run.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> SceneFile::rootsOf(const std::vector<Blueprint::Thing>& things) {
    std::vector<int> root(things.size(), -1);
    std::vector<size_t> chain;
    for (size_t i = 0; i < things.size(); ++i) {
        chain.clear();
        size_t k = i;
        // The climb stops at a thing without a parent or at one whose root is known. With parents
        // {1, 2, -1}, starting at 0 gives the chain {0, 1} and k = 2, so all three get root 2 and
        // the later turns climb nothing. A cycle would keep this loop running for ever.
        while (root[k] < 0 && things[k].parent >= 0) {
            chain.push_back(k);
            k = static_cast<size_t>(things[k].parent);
        }
        const int r = root[k] >= 0 ? root[k] : static_cast<int>(k);
        root[k] = r;
        for (size_t c : chain) root[c] = r;
    }
    return root;
}

int SceneFile::indexOf(std::string_view id) const {
    for (size_t i = 0; i < origins_.size(); ++i)
        if (origins_[i].id == id) return static_cast<int>(i);
    return -1;
}

std::string SceneFile::pathOf(size_t object) const {
    const Origin& o = origins_[object];
    const std::string at = "objects[" + std::to_string(o.index) + "]";
    // Source 0 is the scene itself, so source 1 is parts_[0].
    return o.source == 0 ? at : parts_[static_cast<size_t>(o.source - 1)] + ": " + at;
}

std::vector<std::string> checkScenes(const std::filesystem::path& assetsDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(assetsDir / "scenes", ec))
        return {(assetsDir / "scenes").string() + ": no such folder"};
    ComponentCatalog catalog;
    std::vector<std::string> problems;
    std::map<std::string, std::string> owners; // scene name -> file name
    for (const auto& path : SceneFile::filesIn(assetsDir)) {
        std::string error;
        auto file = SceneFile::read(path, catalog, error);
        if (!file) {
            problems.push_back(error);
            continue;
        }
        // emplace keeps the first owner of a name, so the later file in sorted order is the one
        // reported.
        auto [it, fresh] = owners.emplace(file->sceneName(), path.filename().string());
        if (!fresh)
            problems.push_back(path.filename().string() +
                               ": scene: " + jsonQuoted(file->sceneName()) +
                               " is also the name of " + it->second);
    }
    return problems;
}

} // namespace fl
