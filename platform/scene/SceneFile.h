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

    // Parses and checks `text`. A refused file gives nullopt and one message in `error`:
    // "<fileName>: <JSON path>: <what is wrong>". Any thread; `catalog` must outlive the call.
    static std::optional<SceneFile> parse(std::string_view text, const std::string& fileName,
                                          const ComponentCatalog& catalog, std::string& error);
    // The same for a file on disk; the message names the file by its file name.
    static std::optional<SceneFile> read(const std::filesystem::path& path,
                                         const ComponentCatalog& catalog, std::string& error);
    // Only the "scene" name, without the full check (nullopt when there is none).
    static std::optional<std::string> peekName(const std::filesystem::path& path);
    // assets/scenes/*.json under `assetsDir`, sorted by file name (empty when there is no folder).
    static std::vector<std::filesystem::path> filesIn(const std::filesystem::path& assetsDir);

    const std::string& sceneName() const { return sceneName_; }
    const std::vector<ObjectDesc>& objects() const { return objects_; }
    int indexOf(std::string_view id) const; // -1 when absent

  private:
    friend class SceneFileChecker;
    std::string sceneName_;
    std::vector<ObjectDesc> objects_;
};

// Checks every assets/scenes/*.json under `assetsDir` (main thread): one message per bad file,
// empty when all are good. Two files with the same scene name are an error too.
std::vector<std::string> checkScenes(const std::filesystem::path& assetsDir);

} // namespace fl
