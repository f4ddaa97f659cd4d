#pragma once
#include "platform/core/Blueprint.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class ComponentCatalog;

// A scene file read and checked in full: its blueprint is known to build without a surprise.
// It holds no engine objects (references are indices into the blueprint), so it can be made on
// a worker thread. The blueprint's things are the file's objects in file order (the scene's
// own, then each part's); each one's id and place in its file are kept beside it for messages.
class SceneFile {
  public:
    // Where an object of the blueprint comes from.
    struct Origin {
        std::string id;
        int source = 0; // 0: the scene file itself; k: parts()[k - 1]
        int index = 0;  // in that file's "objects"
    };

    // Which of a scene's "choices" to read: nullopt, all of them; k, the k-th (from 1); any
    // other number, none.
    using Choice = std::optional<int>;

    // Parses and checks `text`, and the parts it includes (files under `scenesDir`; without a
    // folder a scene cannot include any) with the chosen ones of its choices. A refused file
    // gives nullopt and one message in `error`: "<fileName>: <JSON path>: <what is wrong>", or
    // for a fault inside a part "<fileName>: <part file>: <JSON path>: <what is wrong>". Any
    // thread; `catalog` must outlive the call.
    static std::optional<SceneFile> parse(std::string_view text, const std::string& fileName,
                                          const ComponentCatalog& catalog, std::string& error,
                                          const std::filesystem::path& scenesDir = {},
                                          Choice choice = std::nullopt);
    // The same for a file on disk, whose parts are named relative to its folder; the message
    // names the file by its file name.
    static std::optional<SceneFile> read(const std::filesystem::path& path,
                                         const ComponentCatalog& catalog, std::string& error,
                                         Choice choice = std::nullopt);
    // Only the "scene" name, without the full check (nullopt when there is none).
    static std::optional<std::string> peekName(const std::filesystem::path& path);
    // What a scene manager learns of a file without reading it all: its "scene" name and the
    // key its choice is made by ("chosenBy", empty when it has none), from the file's head.
    struct Head {
        std::string name;
        std::string chosenBy;
    };
    static std::optional<Head> peekHead(const std::filesystem::path& path);
    // assets/scenes/*.json under `assetsDir`, sorted by file name (empty when there is no folder).
    static std::vector<std::filesystem::path> filesIn(const std::filesystem::path& assetsDir);

    const std::string& sceneName() const { return sceneName_; }
    // The scene's own objects first, then each part's, in the order the scene includes them;
    // a parent may come after its children. Rotations are quatFromEuler of the file's degrees.
    const Blueprint& blueprint() const { return blueprint_; }
    // The id of a thing of the blueprint, by its index.
    const std::string& idOf(size_t object) const { return origins_[object].id; }
    // The object's place as a message names it: "objects[3]", "parts/menu.json: objects[1]".
    std::string pathOf(size_t object) const;
    // The part files read, as the scene names them ("parts/menu_sound.json"): the chosen
    // choices, then the included parts, in the scene's order.
    const std::vector<std::string>& parts() const { return parts_; }
    // The key the scene's choice is made by; empty when it has none.
    const std::string& chosenBy() const { return chosenBy_; }
    int indexOf(std::string_view id) const; // -1 when absent
    // The most parents an object of a scene file may have above it.
    static constexpr int kMaxNesting = 64;
    // The index of each thing's root (itself when it has no parent), in time linear in the
    // count however long the parent chains are. The parents must be acyclic.
    static std::vector<int> rootsOf(const std::vector<Blueprint::Thing>& things);

  private:
    friend class SceneFileChecker;
    std::string sceneName_;
    Blueprint blueprint_;
    std::vector<Origin> origins_;
    std::vector<std::string> parts_;
    std::string chosenBy_;
};

// Checks every assets/scenes/*.json under `assetsDir` (main thread), with the parts each one
// includes: one message per bad scene file, empty when all are good. Two files with the same
// scene name are an error too. Parts (assets/scenes/parts/) are checked through the scenes that
// include them; they are not scenes themselves.
std::vector<std::string> checkScenes(const std::filesystem::path& assetsDir);

} // namespace fl
