#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace fl {

// One pending load. The worker writes `file` and `error` only; the main thread reads them after
// joining it. Destroyed on the main thread only, so the catalog's prototypes go there too.
struct SceneManager::Request {
    std::string name;
    std::filesystem::path path;
    std::string chosenBy;              // the scene's choice key, empty when it has none
    std::optional<int> choice;         // the one read
    // Null for loadScene requests, so unloadSceneAsync leaves those alone and switchScene never
    // holds them back for activation.
    std::shared_ptr<SceneLoad> handle; // background loads only
    // Shared ownership keeps this snapshot alive for the worker even if catalog() replaces the
    // manager's own meanwhile.
    std::shared_ptr<const ComponentCatalog> catalog;
    std::thread worker;
    // Set by switchScene, not by the worker, so a request held for activation is not read again on
    // later frames.
    bool read = false;
    std::optional<SceneFile> file;
    std::string error;

    ~Request() {
        if (worker.joinable()) worker.join();
    }
    void readNow() {
        try {
            file = SceneFile::read(path, *catalog, error, choice);
        } catch (const std::exception& e) {
            file.reset();
            error = path.filename().string() + ": " + e.what();
        }
    }
};

namespace {
std::string noScene(std::string_view name) {
    return "no scene named \"" + std::string(name) +
           "\" (scene names come from the \"scene\" key of assets/scenes/*.json)";
}
} // namespace

SceneManager::SceneManager(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    for (const auto& path : SceneFile::filesIn(assetsDir_)) {
        auto head = SceneFile::peekHead(path);
        if (!head) {
            Log::error(path.filename().string() +
                       ": not a scene file (no \"scene\" name); run check-scenes for details");
            continue;
        }
        auto [it, fresh] = index_.emplace(head->name, Entry{path, std::move(head->chosenBy)});
        if (!fresh)
            Log::error(path.filename().string() + ": scene \"" + head->name +
                       "\" is also the name of " + it->second.path.filename().string() +
                       ", which is used");
    }
}

SceneManager::~SceneManager() = default;

std::vector<std::string> SceneManager::sceneNames() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : index_) out.push_back(name);
    return out;
}

bool SceneManager::buildPersistentObjects(World& world, std::string_view name) {
    auto it = index_.find(name);
    if (it == index_.end()) {
        Log::error("no scene \"" + std::string(name) + "\" to take persistent objects from");
        return false;
    }
    std::string error;
    auto file = SceneFile::read(it->second.path, *catalog(), error, choose(it->second.chosenBy));
    if (!file) {
        Log::error("the persistent objects of \"" + std::string(name) +
                   "\" cannot be built: " + error);
        return false;
    }
    world.beginBatch();
    SceneBuilder::buildPersistent(world, *file);
    world.endBatch();
    return true;
}

// A stale snapshot is replaced by a new object, never altered, so a worker reading the old one is
// not disturbed.
std::shared_ptr<const ComponentCatalog> SceneManager::catalog() {
    // Classes registered after the last snapshot (a module set up late) make it stale.
    if (!catalog_ || catalog_->size() != ClassRegistry::instance().all().size())
        catalog_ = std::make_shared<const ComponentCatalog>();
    return catalog_;
}

std::optional<int> SceneManager::choose(const std::string& key) const {
    if (key.empty() || !chooser_) return std::nullopt;
    return chooser_(key);
}

std::unique_ptr<SceneManager::Request> SceneManager::request(Index::const_iterator scene) {
    auto req = std::make_unique<Request>();
    req->name = scene->first;
    req->path = scene->second.path;
    req->chosenBy = scene->second.chosenBy;
    req->choice = choose(req->chosenBy);
    req->catalog = catalog();
    return req;
}

void SceneManager::replacePending(std::unique_ptr<Request> next) {
    // The handle is told first, because the assignment below destroys the request that leads to
    // it.
    if (pending_ && pending_->handle) pending_->handle->moveTo(SceneLoad::State::Abandoned);
    pending_ = std::move(next); // the replaced request joins its worker as it goes
}

bool SceneManager::loadScene(std::string_view name) {
    MainThread::check("loading a scene");
    auto it = index_.find(name);
    if (it == index_.end()) {
        Log::error("cannot load scene: " + noScene(name));
        return false;
    }
    replacePending(request(it));
    return true;
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(std::string_view name) {
    MainThread::check("loading a scene");
    auto handle = std::make_shared<SceneLoad>(std::string(name));
    auto it = index_.find(name);
    if (it == index_.end()) {
        handle->moveTo(SceneLoad::State::Failed, noScene(name));
        Log::error("cannot load scene: " + handle->error());
        return handle;
    }
    auto req = request(it);
    req->handle = handle;
    try {
        req->worker = std::thread([r = req.get()] { r->readNow(); });
    } catch (const std::system_error&) {
        // No thread to be had: the read happens on the main thread at step 2 instead.
    }
    replacePending(std::move(req));
    return handle;
}

bool SceneManager::unloadSceneAsync(std::string_view name) {
    MainThread::check("unloading a scene");
    if (!pending_ || !pending_->handle || pending_->name != name) return false;
    pending_->handle->moveTo(SceneLoad::State::Abandoned);
    pending_.reset();
    return true;
}

void SceneManager::switchScene(World& world) {
    if (!pending_) return;
    // Requests made from here on (by the new scene's hooks) wait for the next frame.
    std::unique_ptr<Request> req = std::move(pending_);
    // The scene is read with the choice its key makes now: one changed since the request (or
    // since the read, while activation waited) is read again here.
    auto readChosen = [&] {
        if (const std::optional<int> now = choose(req->chosenBy); now != req->choice) {
            req->choice = now;
            req->readNow();
        }
        if (req->file) return true;
        Log::error("cannot load scene \"" + req->name + "\": " + req->error);
        if (req->handle) req->handle->moveTo(SceneLoad::State::Failed, req->error);
        return false;
    };
    const bool fresh = !req->read;
    if (fresh) {
        if (req->worker.joinable())
            req->worker.join();
        else
            req->readNow();
        req->read = true;
        if (!readChosen()) return;
        if (req->handle) req->handle->moveTo(SceneLoad::State::Ready);
    }
    if (req->handle && !req->handle->allowActivation) {
        pending_ = std::move(req); // reading runs no game code, so nothing asked in between
        return;
    }
    if (!fresh && !readChosen()) return;
    try {
        SceneBuilder::load(world, *req->file);
    } catch (const std::exception& e) {
        Log::error("scene \"" + req->name + "\" failed while building: " + e.what());
        if (req->handle) req->handle->moveTo(SceneLoad::State::Failed, e.what());
        return;
    }
    active_ = req->name;
    if (req->handle) req->handle->moveTo(SceneLoad::State::Done);
}

} // namespace fl
