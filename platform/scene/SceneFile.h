#pragma once
#include "platform/core/Schema.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class ComponentCatalog;

// A scene file read and checked in full: everything in it is known to build without a surprise.
// It holds no engine objects (references are file indices), so it can be made on a worker thread.
class SceneFile {
  public:
    // What a reference names: object `object` of the file (-1: null) and, for component
    // references, component `component` of that object (-1: the object itself).
    struct Target {
        int object = -1;
        int component = -1;
    };
    struct BindingDesc {
        Target target;
        std::string op;
        OpArg arg;
    };
    struct FieldDesc {
        const FieldInfo* info = nullptr;
        FieldValue value;                  // plain kinds
        std::vector<Target> refs;          // reference kinds (one entry for a single reference)
        std::vector<BindingDesc> bindings; // Bindings
    };
    struct ComponentDesc {
        const ClassInfo* cls = nullptr;
        bool enabled = true;
        std::vector<FieldDesc> fields;
    };
    struct ObjectDesc {
        std::string id;
        std::string name;
        std::string tag = "Untagged";
        int parent = -1;
        bool active = true;
        bool persistent = false;
        bool isTemplate = false; // in a template's subtree (the root or below)
        glm::vec3 position{0};
        glm::vec3 rotation{0}; // Euler degrees
        glm::vec3 scale{1};
        std::vector<ComponentDesc> components;
    };

    // Parses and checks `text`, and the parts it includes (files under `scenesDir`; without a
    // folder a scene cannot include any). A refused file gives nullopt and one message in
    // `error`: "<fileName>: <JSON path>: <what is wrong>", or for a fault inside a part
    // "<fileName>: <part file>: <JSON path>: <what is wrong>". Any thread; `catalog` must
    // outlive the call.
    static std::optional<SceneFile> parse(std::string_view text, const std::string& fileName,
                                          const ComponentCatalog& catalog, std::string& error,
                                          const std::filesystem::path& scenesDir = {});
    // The same for a file on disk, whose parts are named relative to its folder; the message
    // names the file by its file name.
    static std::optional<SceneFile> read(const std::filesystem::path& path,
                                         const ComponentCatalog& catalog, std::string& error);
    // Only the "scene" name, without the full check (nullopt when there is none).
    static std::optional<std::string> peekName(const std::filesystem::path& path);
    // assets/scenes/*.json under `assetsDir`, sorted by file name (empty when there is no folder).
    static std::vector<std::filesystem::path> filesIn(const std::filesystem::path& assetsDir);

    const std::string& sceneName() const { return sceneName_; }
    // The scene's own objects first, then each part's, in the order the scene includes them.
    const std::vector<ObjectDesc>& objects() const { return objects_; }
    // The included part files as the scene names them ("parts/menu_sound.json"), in order.
    const std::vector<std::string>& parts() const { return parts_; }
    int indexOf(std::string_view id) const; // -1 when absent
    // The most parents an object of a scene file may have above it.
    static constexpr int kMaxNesting = 64;
    // The index of each object's root (itself when it has no parent), in time linear in the
    // count however long the parent chains are. The parents must be acyclic.
    static std::vector<int> rootsOf(const std::vector<ObjectDesc>& objects);

  private:
    friend class SceneFileChecker;
    std::string sceneName_;
    std::vector<ObjectDesc> objects_;
    std::vector<std::string> parts_;
};

// Checks every assets/scenes/*.json under `assetsDir` (main thread), with the parts each one
// includes: one message per bad scene file, empty when all are good. Two files with the same
// scene name are an error too. Parts (assets/scenes/parts/) are checked through the scenes that
// include them; they are not scenes themselves.
std::vector<std::string> checkScenes(const std::filesystem::path& assetsDir);

} // namespace fl
