/*
 * Plays one game after another until the wall time is used up, adding each game's counts to one
 * report. The log goes to a file meanwhile, and is read back at the end to pick out scene switches
 * and errors.
 */
#include "app/Soak.h"

#include "app/Game.h"
#include "app/HeadlessRunner.h"
#include "app/SoakDriver.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <chrono>
#include <fstream>

namespace fl {

SoakReport runSoak(const SoakOptions& o) {
    SoakReport report;
    Log::toFile(o.logFile.string());
    const auto t0 = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    while (elapsed() < o.wallSeconds) {
        GameOptions g;
        g.dataDir = o.dataDir;
        g.assetsDir = o.assetsDir;
        // Each start gets new seeds, yet the series repeats for the same options: seed 1 gives 1
        // and 7919, then 2 and 7920.
        g.seed = static_cast<unsigned>(o.seed + static_cast<uint64_t>(report.starts));
        g.soakSeed = o.seed * 7919 + static_cast<uint64_t>(report.starts);
        ++report.starts;
        Log::info("soak: start " + std::to_string(report.starts));
        Game game(std::move(g));
        while (elapsed() < o.wallSeconds && !game.quitRequested()) {
            game.frame(HeadlessRunner::kFrame);
            ++report.frames;
        }
        report.gameSeconds += game.world().time().unscaledTime;
        // Taken while the game lives, since the driver goes with it at the end of this pass.
        const auto& c = game.soak()->counts();
        report.clicks += c.clicks;
        report.refused += c.refused;
        report.backKeys += c.backKeys;
        report.adsClosed += c.adsClosed;
        report.drives += c.drives;
    }
    Log::flushRepeats();
    Log::toFile("");
    std::ifstream in(o.logFile);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("scene \"", 0) == 0) report.scenes.push_back(line);
        // Refused clicks are expected here and already counted, so they are left out.
        if (line.rfind("error: ", 0) == 0 && line.find(" refused: ") == std::string::npos)
            report.unexpected.push_back(line);
    }
    return report;
}

} // namespace fl
