#include "platform/core/Log.h"

#include <cstdio>

namespace fl {
namespace {
struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool quiet = false;
    std::deque<std::string> recent;
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr size_t kRecent = 4000;
} // namespace

void Log::info(std::string_view line) {
    write(std::string(line));
}
void Log::error(std::string_view line) {
    write("error: " + std::string(line));
}

void Log::write(std::string line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) {
        s.file << line << '\n';
        s.file.flush();
    } else if (!s.quiet) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    s.recent.push_back(std::move(line));
    if (s.recent.size() > kRecent) s.recent.pop_front();
}

void Log::toFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::setQuiet(bool quiet) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

std::deque<std::string> Log::lines() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.recent;
}

bool Log::contains(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& l : s.recent)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.recent.clear();
}

} // namespace fl
