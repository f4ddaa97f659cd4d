/*
 * Finds the machine's total memory by reading the kernel's report as text and parsing one line of
 * it. Parsing is separate from reading, so it can be run on any text.
 */
#include "platform/device/SystemMemory.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace fl {

std::optional<int> parseMemTotalMB(std::string_view meminfo) {
    constexpr std::string_view key = "MemTotal:";
    for (size_t at = 0; at < meminfo.size();) {
        size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        // Steps past the newline; after a last line without one this exceeds the size and ends the
        // loop.
        at = end + 1;
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        uint64_t kB = 0;
        const auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), kB);
        // Catches a value with no digits as well as one too large for 64 bits.
        if (ec != std::errc() || rest == line.data()) return std::nullopt;
        std::string_view unit(rest, static_cast<size_t>(line.data() + line.size() - rest));
        while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
        while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
        if (unit != "kB") return std::nullopt;
        // Rounds down: 16384000 kB gives 16000, and 1023 kB gives 0.
        const uint64_t mb = kB / 1024;
        if (mb > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
        return static_cast<int>(mb);
    }
    return std::nullopt;
}

std::optional<int> readSystemMemoryMB() {
    std::ifstream in("/proc/meminfo");
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the call returns, and the result holds no view into it.
    return parseMemTotalMB(text.str());
}

} // namespace fl
