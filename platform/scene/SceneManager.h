#pragma once
#include "platform/core/Subsystem.h"
#include "platform/scene/SceneLoad.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class ComponentCatalog;

// Loads scenes by name from assets/scenes/*.json, one scene at a time (persistent objects
// survive). A switch always happens at step 2 of a frame and logs `scene "NAME" loaded`.
//
// Loads are deterministic: a load asked for counts as read at the first step 2 after the request
// (the worker thread is joined there if it has not finished), so the same inputs give the same
// frame for every switch whatever the machine's speed. Only one load is pending at a time: a new
// request, immediate or background, replaces the pending one (a replaced background load reports
// abandoned()).
//
// Main thread only, but for the worker it starts itself.
class SceneManager : public Subsystem {
  public:
    // Indexes the scene files by their "scene" names; a file without a name, or with a name that
    // an earlier file (by file name) already has, is logged and left out.
    explicit SceneManager(std::filesystem::path assetsDir);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Switches to `name` at the next step 2 (read and checked there, on the main thread). An
    // unknown name is logged and changes nothing (false); a refused file is logged at step 2 and
    // the current scene stays.
    bool loadScene(std::string_view name);
    // Reads and checks `name` on a worker thread; the switch happens at a step 2 once the read
    // counts as finished and the handle allows activation. An unknown name or a refused file is
    // logged and the handle reports failed(); the current scene stays.
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    // Loading replaces the whole scene, so unloading only matters for a background load still in
    // progress: if `name` is the scene it is loading, that load is abandoned (true). Otherwise
    // nothing happens (false).
    bool unloadSceneAsync(std::string_view name);

    // How a scene with "choices" picks the one it reads: the value of its "chosenBy" key, k for
    // the k-th choice (from 1), any other number for none. Asked on the main thread when the
    // load is requested and again when it switches (a choice changed in between is read
    // then). Without one, a scene reads all its choices.
    using Chooser = std::function<int(std::string_view key)>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    // Builds, at once and without a switch, only the persistent objects of scene `name` (its
    // persistent roots and their subtrees), so that a run started at another scene meets the
    // persistent world a normal start has. False, with the reason logged, when it cannot.
    bool buildPersistentObjects(World& world, std::string_view name);

    // The scene this manager last switched to ("" before the first switch).
    const std::string& activeSceneName() const { return active_; }
    bool hasScene(std::string_view name) const { return index_.find(name) != index_.end(); }
    std::vector<std::string> sceneNames() const;
    const std::filesystem::path& assetsDir() const { return assetsDir_; }

    // Step 2: finishes the pending read and switches when it may.
    void switchScene(World& world) override;

  private:
    struct Request;
    struct Entry {
        std::filesystem::path path;
        std::string chosenBy; // the key of the scene's choices; empty when it has none
    };
    using Index = std::map<std::string, Entry, std::less<>>;
    std::shared_ptr<const ComponentCatalog> catalog();
    void replacePending(std::unique_ptr<Request> next);
    std::unique_ptr<Request> request(Index::const_iterator scene);
    // The choice `key` makes now (nullopt: every choice).
    std::optional<int> choose(const std::string& key) const;

    std::filesystem::path assetsDir_;
    Index index_;
    Chooser chooser_;
    std::shared_ptr<const ComponentCatalog> catalog_;
    std::unique_ptr<Request> pending_;
    std::string active_;
};

} // namespace fl
