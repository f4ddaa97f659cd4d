/*
 * Finds the data and assets folders by trying sources in a fixed order; the first that is set or
 * exists wins.
 */
#include "app/Paths.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace fl {
namespace fs = std::filesystem;

fs::path Paths::dataDir(const std::string& given) {
    if (!given.empty()) return given;
    // A variable that is set but empty counts as unset.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "firelane";
    if (const char* h = std::getenv("HOME"); h && *h)
        return fs::path(h) / ".local" / "share" / "firelane";
    return fs::path(".firelane");
}

fs::path Paths::assetsDir(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* a = std::getenv("FL_ASSETS"); a && *a) return a;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the binary's folder: /a/fl/build/firelane tries /a/fl/build, then /a/fl,
        // then /a. The root itself is not tried.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (fs::is_directory(dir / "assets" / "scenes", ec)) return dir / "assets";
    }
    return "assets";
}

} // namespace fl
