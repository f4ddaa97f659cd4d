/*
 * Checks the files of an assets directory without playing the game and returns the problems found
 * as lines of text. run() starts the file count from the scene files, then passes one problem list
 * through the separate checks for scenes, layout, levels, configuration, play scripts and sounds.
 * Each check appends to the list and carries on, so one bad file does not hide the next. The count
 * is shared file-level state without a lock, so runs must not overlap.
 */
#include "app/AssetCheck.h"

#include "app/LayoutCheck.h"
#include "app/PlayScript.h"
#include "game/mission/LevelData.h"
#include "game/state/SceneNames.h"
#include "platform/adnetworks/AdNetworkConfig.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/core/Schema.h"
#include "platform/scene/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

namespace fl {
namespace {

namespace fs = std::filesystem;

// Set by run() and raised by the checks that read further files; a file counts even when reading
// it fails.
int filesRead_ = 0;

// The files of `dir` with extension `ext`, sorted.
std::vector<fs::path> filesOf(const fs::path& dir, const char* ext) {
    std::vector<fs::path> out;
    // The error code keeps a missing directory from throwing: the loop does not run and the list
    // is empty. A caller that needs files must test for that, as checkLevels does.
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ext && it->is_regular_file(ec)) out.push_back(it->path());
    // Directory order is unspecified; sorting gives the same report order on each run.
    std::sort(out.begin(), out.end());
    return out;
}

std::string rel(const fs::path& file, const fs::path& assetsDir) {
    // Works on the path text alone, without touching the disk, and writes forward slashes:
    // assets/play/a.txt under assets becomes "play/a.txt".
    return file.lexically_relative(assetsDir).generic_string();
}

void checkSceneNames(const fs::path& assetsDir, std::vector<std::string>& problems) {
    // A set, so two files that give the same scene name count as one here and are not reported.
    std::set<std::string> names;
    for (const auto& f : SceneFile::filesIn(assetsDir))
        if (auto n = SceneFile::peekName(f)) names.insert(*n);
    for (const char* needed :
         {scenes::Splash, scenes::Garage, scenes::LevelSelection, scenes::Mission, scenes::Results})
        if (!names.count(needed))
            problems.push_back("scenes/: scene: no file has the scene \"" + std::string(needed) +
                               "\", which the game loads by name");
}

void checkLevels(const fs::path& assetsDir, std::vector<std::string>& problems) {
    const auto files = filesOf(assetsDir / "levels", ".json");
    if (files.empty()) problems.push_back("levels/levels.json: missing");
    for (const auto& f : files) {
        ++filesRead_;
        try {
            loadLevelFile(f);
        } catch (const std::exception& e) {
            // The message is reported as it stands, without a path in front, unlike in the other
            // checks.
            problems.push_back(e.what());
        }
    }
}

// Reads one configuration file depth-limited, counting it; a file that cannot be read is a problem.
bool readConfig(const fs::path& assetsDir, const fs::path& file, nlohmann::json& doc,
                std::vector<std::string>& problems) {
    ++filesRead_;
    std::string error;
    if (readJsonFile(file, doc, error)) return true;
    problems.push_back(rel(file, assetsDir) + ": " + error);
    return false;
}

// The ad networks' reader reports its faults to the log and goes on with defaults; here each of
// them is a problem.
void checkAdNetworks(const fs::path& assetsDir, std::vector<std::string>& problems) {
    const fs::path file = assetsDir / "config" / "adnetworks.json";
    nlohmann::json doc;
    if (!readConfig(assetsDir, file, doc, problems)) return;
    // Repeats still held back are written out before the count is taken, so they are not mistaken
    // for lines from the reader called below.
    Log::flushRepeats();
    const uint64_t before = Log::written();
    (void)AdNetworkConfig::fromText(doc.dump(), rel(file, assetsDir));
    const uint64_t logged = Log::written() - before;
    const auto lines = Log::lines();
    // Takes the last `logged` lines: with 100 lines held and 3 just written, reading starts at
    // index 97. The min keeps the subtraction from wrapping below zero when the log holds fewer
    // lines than were written.
    const size_t from = lines.size() - std::min<size_t>(lines.size(), logged);
    // Only lines that begin with "error: " become problems, and the 7 characters of that prefix
    // are cut off.
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind("error: ", 0) == 0) problems.push_back(lines[i].substr(7));
}

void checkRemoteConfig(const fs::path& assetsDir, std::vector<std::string>& problems) {
    const fs::path file = assetsDir / "config" / "remote-config.json";
    nlohmann::json doc;
    if (!readConfig(assetsDir, file, doc, problems)) return;
    // An array or a bare value has no setting names, which the loop below needs for its messages.
    if (!doc.is_object()) {
        problems.push_back(rel(file, assetsDir) + ": an object of values belongs here");
        return;
    }
    for (const auto& [key, value] : doc.items())
        if (value.is_number_float() && !std::isfinite(value.get<double>()))
            problems.push_back(rel(file, assetsDir) + ": " + key + ": not a finite number");
}

void checkPlayScripts(const fs::path& assetsDir, std::vector<std::string>& problems) {
    for (const auto& f : filesOf(assetsDir / "play", ".txt")) {
        ++filesRead_;
        PlayScript script;
        try {
            script = PlayScript::load(f.string());
        } catch (const std::exception& e) {
            // A script that did not load has no actions to check, so the loop moves on to the next
            // file.
            problems.push_back(rel(f, assetsDir) + ":" + e.what());
            continue;
        }
        for (const auto& a : script.actions) {
            if (a.kind != ScriptAction::Kind::Click) continue;
            // The lookup needs the component classes registered before run() is called; otherwise
            // valid clicks are reported as unknown.
            const ClassInfo* cls = ClassRegistry::instance().find(a.className);
            const std::string where = rel(f, assetsDir) + ":" + std::to_string(a.line) + ": ";
            if (!cls)
                problems.push_back(where + "click: no component class \"" + a.className + "\"");
            else if (!cls->op(a.op))
                problems.push_back(where + "click: " + a.className + " has no operation \"" + a.op +
                                   "\"");
        }
    }
}

void checkSounds(const fs::path& assetsDir, std::vector<std::string>& problems) {
    for (const auto& f : filesOf(assetsDir / "sounds", ".wav")) {
        ++filesRead_;
        std::ifstream in(f, std::ios::binary);
        // A file that cannot be opened yields no bytes and goes to fromWav as empty input.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        if (!AudioClip::fromWav(f.stem().string(), bytes, error))
            problems.push_back(rel(f, assetsDir) + ": " + error);
    }
}

} // namespace

std::vector<std::string> AssetCheck::run(const fs::path& assetsDir) {
    // Assigns and does not add, so a second run starts afresh. It must stay ahead of the checks,
    // which only increment.
    filesRead_ = static_cast<int>(SceneFile::filesIn(assetsDir).size());
    std::vector<std::string> problems = checkScenes(assetsDir);
    for (auto& p : LayoutCheck::run(assetsDir)) problems.push_back(std::move(p));
    checkSceneNames(assetsDir, problems);
    checkLevels(assetsDir, problems);
    checkAdNetworks(assetsDir, problems);
    checkRemoteConfig(assetsDir, problems);
    checkPlayScripts(assetsDir, problems);
    checkSounds(assetsDir, problems);
    return problems;
}

int AssetCheck::filesRead() {
    // The count of the latest run; 0 before the first.
    return filesRead_;
}

} // namespace fl
