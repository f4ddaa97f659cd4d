#include "app/AssetCheck.h"
#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/HeadlessRunner.h"
#include "app/Paths.h"
#include "app/WindowedRunner.h"
#include "game/state/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderDataCheck.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

using namespace fl;

namespace {

// A viewer: never changes the data folder, not even to set a broken store aside.
int printPrefs(const CommandLine& c) {
    // A null store comes with a problem and ends in 1; a note accompanies a store that could still
    // be read, and the values are printed all the same.
    std::string problem, note;
    auto store = PrefStore::read(Paths::dataDir(c.dataDir) / "prefs.db", problem, note);
    if (!store) {
        std::cerr << "error: prefs: " << problem << "; the data folder was left as it is\n";
        return 1;
    }
    if (!note.empty()) std::cerr << "note: prefs: " << note << "\n";
    std::cout << store->toJson() << "\n";
    return 0;
}

int setPref(const CommandLine& c) {
    const auto file = Paths::dataDir(c.dataDir) / "prefs.db";
    auto store = PrefStore::open(file);
    if (auto known = PrefKeys::kindOf(c.key); known && prefKindName(*known) != c.kind)
        std::cerr << "warning: the game reads \"" << c.key << "\" as " << prefKindName(*known)
                  << "\n";
    if (c.kind == "string") {
        store->setString(c.key, c.value);
    } else if (c.kind == "int") {
        int v = 0;
        auto [p, ec] = std::from_chars(c.value.data(), c.value.data() + c.value.size(), v);
        if (ec != std::errc() || p != c.value.data() + c.value.size()) {
            std::cerr << "error: \"" << c.value << "\" is not a 32-bit integer\n";
            return 2;
        }
        store->setInt(c.key, v);
    } else {
        float v = 0;
        auto [p, ec] = std::from_chars(c.value.data(), c.value.data() + c.value.size(), v);
        if (ec != std::errc() || p != c.value.data() + c.value.size() || !std::isfinite(v)) {
            std::cerr << "error: \"" << c.value << "\" is not a finite number\n";
            return 2;
        }
        store->setFloat(c.key, v);
    }
    // Success only for a write that is really kept: saved, and read back as the game reads it.
    const std::string what = "error: prefs: \"" + Log::excerpt(c.key) + "\" was not saved";
    if (!store->saves() || !store->flush()) {
        std::cerr << what << " (the store cannot be written; see above)\n";
        return 1;
    }
    PrefStore::Value written = *store->find(c.key);
    store.reset(); // closes the store: the whole save is in the file
    std::string problem, note;
    auto back = PrefStore::read(file, problem, note);
    const PrefStore::Value* found = back ? back->find(c.key) : nullptr;
    if (!found || *found != written) {
        std::cerr << what << " (" << (back ? "it does not read back" : problem) << ")\n";
        return 1;
    }
    return 0;
}

int runCheckScenes(const CommandLine& c) {
    Game::registerTypes();
    Log::setQuiet(true); // the readers' own log lines come back as problems
    const auto assets = Paths::assetsDir(c.assetsDir);
    // Both checkers run before anything is reported, so one run lists the problems of both.
    auto problems = AssetCheck::run(assets);
    for (auto& p : fl::checkRenderData(assets)) problems.push_back(p);
    for (auto& p : problems) std::cerr << "error: " << p << "\n";
    if (problems.empty())
        std::cout << "all assets are good (" << AssetCheck::filesRead() << " files in "
                  << assets.string() << ")\n";
    return problems.empty() ? 0 : 1;
}

// A --scene that names no scene would otherwise fall back to the splash scene and exit 0, and an
// --until-scene that names none would never stop the run.
int unknownScene(const CommandLine& c) {
    const auto assets = Paths::assetsDir(c.assetsDir);
    const SceneManager scenes(assets);
    for (const auto& [flag, scene] :
         {std::pair{"--scene", &c.scene}, {"--until-scene", &c.untilScene}}) {
        if (scene->empty() || scenes.hasScene(*scene)) continue;
        std::string names;
        for (const auto& n : scenes.sceneNames())
            names += (names.empty() ? "\"" : ", \"") + n + "\"";
        std::cerr << "error: " << flag << ": there is no scene \"" << *scene << "\" in "
                  << (assets / "scenes").string()
                  << "; the scenes are: " << (names.empty() ? "none" : names) << "\n";
        return 2;
    }
    return 0;
}

// An --assets folder that is not there would otherwise run an empty game and exit 0.
int missingAssets(const CommandLine& c) {
    if (c.assetsDir.empty()) return 0;
    std::error_code ec;
    if (std::filesystem::is_directory(c.assetsDir, ec)) return 0;
    std::cerr << "error: --assets: \"" << c.assetsDir << "\" is not a folder"
              << (std::filesystem::exists(c.assetsDir, ec) ? "" : " (it does not exist)")
              << "; give the game's asset folder (the one holding scenes/)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine c;
    try {
        c = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n" << CommandLine::usage();
        return 2;
    }
    // A log that silently went to stderr instead would be lost to whoever asked for the file.
    if (!c.logFile.empty() && !Log::toFile(c.logFile)) {
        const int err = errno;
        std::cerr << "error: --log: cannot write to " << Log::excerpt(c.logFile) << " ("
                  << std::strerror(err) << ")\n";
        return 2;
    }
    if (c.command == CommandLine::Command::Run || c.command == CommandLine::Command::CheckScenes)
        if (int status = missingAssets(c)) return status;
    switch (c.command) {
    case CommandLine::Command::Help:
        std::cout << CommandLine::usage();
        return 0;
    case CommandLine::Command::Prefs:
        return printPrefs(c);
    case CommandLine::Command::PrefsSet:
        return setPref(c);
    case CommandLine::Command::CheckScenes:
        return runCheckScenes(c);
    case CommandLine::Command::Run:
        break;
    }
    if (int status = unknownScene(c)) return status;
    if (c.headless) return HeadlessRunner::run(c);
    // --window insists on the window (and --record, which records what a person does in it);
    // otherwise the game runs headless where there is no display or no GL context.
    return WindowedRunner::run(c, c.window || !c.record.empty());
}
