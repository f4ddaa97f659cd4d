// firelane-soak [--minutes M] [--seed N] [--data-dir DIR] [--assets DIR] [--log FILE]
// A randomized headless session (scripts/soak); exit 1 when an error other than a refused click
// was logged.
#include "app/Paths.h"
#include "app/Soak.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

// Turns the options into SoakOptions, runs the session and prints its totals, the log's place and
// the unexpected errors. The seed is printed so that a session can be repeated with --seed.
int main(int argc, char** argv) {
    fl::SoakOptions o;
    o.wallSeconds = 15 * 60;
    std::string data, assets, log;
    // Options come as name and value pairs, so the index moves by two and the bound keeps argv[i +
    // 1] within the arguments.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--minutes")
            o.wallSeconds = std::stod(v) * 60;
        else if (a == "--seconds")
            o.wallSeconds = std::stod(v);
        else if (a == "--seed")
            o.seed = std::stoull(v);
        else if (a == "--data-dir")
            data = v;
        else if (a == "--assets")
            assets = v;
        else if (a == "--log")
            log = v;
        else {
            std::cerr << "usage: firelane-soak [--minutes M] [--seed N] [--data-dir DIR] "
                         "[--assets DIR] [--log FILE]\n";
            return 2;
        }
    }
    // The process id keeps soaks running at the same time in separate folders.
    const auto tmp =
        std::filesystem::temp_directory_path() / ("firelane-soak-" + std::to_string(::getpid()));
    o.dataDir = data.empty() ? tmp / "data" : std::filesystem::path(data);
    // Only the temporary folder is emptied; one named with --data-dir keeps its contents, and the
    // session starts from what is saved there.
    if (data.empty()) std::filesystem::remove_all(o.dataDir);
    std::filesystem::create_directories(o.dataDir);
    o.assetsDir = fl::Paths::assetsDir(assets);
    o.logFile = log.empty() ? o.dataDir / "soak.log" : std::filesystem::path(log);
    // Removes an earlier session's log at this path; a file that does not exist is no error here.
    std::filesystem::remove(o.logFile);
    const fl::SoakReport r = fl::runSoak(o);
    std::cout << "soak: seed " << o.seed << ", " << r.starts << " start(s), " << r.frames
              << " frames, " << r.gameSeconds << " s of game time, " << r.scenes.size()
              << " scene switches, " << r.clicks << " clicks (" << r.refused << " refused), "
              << r.backKeys << " back keys, " << r.adsClosed << " adverts closed, " << r.drives
              << " drive switches\n";
    std::cout << "soak: log in " << o.logFile.string() << "\n";
    for (const auto& e : r.unexpected) std::cout << e << "\n";
    std::cout << "soak: " << r.unexpected.size() << " unexpected error line(s)\n";
    return r.unexpected.empty() ? 0 : 1;
}
