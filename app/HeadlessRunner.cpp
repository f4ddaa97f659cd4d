#include "app/HeadlessRunner.h"

#include "app/Game.h"
#include "app/Paths.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/SceneManager.h"
#include "platform/window/FrameStats.h"

#include <chrono>
#include <iostream>

namespace fl {

bool HeadlessRunner::gameOptions(const CommandLine& c, GameOptions& o) {
    o.dataDir = Paths::dataDir(c.dataDir);
    o.assetsDir = Paths::assetsDir(c.assetsDir);
    o.firstScene = c.scene;
    o.seed = c.seed;
    o.remoteConfig = c.remoteConfig;
    o.network = c.network;
    if (!c.script.empty()) {
        try {
            o.script = PlayScript::load(c.script);
        } catch (const std::exception& e) {
            std::cerr << "error: " << Log::excerpt(c.script) << ":" << e.what() << "\n";
            return false;
        }
    }
    return true;
}

int HeadlessRunner::run(const CommandLine& c) {
    GameOptions o;
    if (!gameOptions(c, o)) return 2;
    // The log goes out once a frame rather than a line at a time: a headless run is read
    // through a pipe, and each write wakes the reader. Whatever way the run ends, the lines
    // still held go out before anything the caller prints.
    struct LogHeld {
        LogHeld() { Log::hold(true); }
        ~LogHeld() { Log::hold(false); }
    } held;
    try {
        return runGame(c, std::move(o));
    } catch (...) {
        Log::hold(false); // before the exception's message, which may end the process
        throw;
    }
}

int HeadlessRunner::runGame(const CommandLine& c, GameOptions o) {
    Game game(std::move(o));
    World& world = game.world();
    if (c.quality) world.get<RenderSettings>().chooseQualityLevel(*c.quality);
    FrameStats stats;
    for (;;) {
        if (c.seconds && world.time().unscaledTime + 1e-9 >= *c.seconds) break;
        const auto start = std::chrono::steady_clock::now();
        game.frame(kFrame);
        Log::flush();
        if (c.stats)
            stats.add(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0,
                0);
        if (game.quitRequested()) break;
        if (!c.untilScene.empty() && world.get<SceneManager>().activeSceneName() == c.untilScene)
            break;
    }
    game.finish();
    Log::flushRepeats();
    Log::flush();
    // Nothing is drawn headless: the frame times are the game's own work.
    if (c.stats) std::cout << stats.summary() << "\n";
    return 0;
}

} // namespace fl
