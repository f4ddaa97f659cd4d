#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace fl {
namespace {
struct Repeats {
    uint64_t count = 0;    // times seen since it was last written in full
    uint64_t reported = 0; // repeats already in a count line
    uint64_t first = 0;    // when it was first written, for the order of count lines
};
struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool quiet = false;
    bool held = false;
    std::string pending; // stderr lines held back, each with its newline
    std::deque<std::string> recent;
    uint64_t written = 0;
    std::unordered_map<std::string, Repeats> repeats; // error line -> its repeats
    ~LogState();
};
// Writes the held lines in one go.
void writeOut(std::string& pending) {
    if (pending.empty()) return;
    std::fwrite(pending.data(), 1, pending.size(), stderr);
    std::fflush(stderr);
    pending.clear();
}
LogState& state() {
    static LogState s;
    return s;
}
constexpr size_t kRecent = 4000;
constexpr size_t kMaxCauses = 1000;      // distinct error lines counted at once
constexpr size_t kHeldBytes = 16 * 1024; // held lines are written when they reach this much

std::string repeatedLine(const std::string& line, uint64_t times) {
    return line + " \u2026 repeated " + std::to_string(times) + (times == 1 ? " time" : " times");
}
bool milestone(uint64_t n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}
} // namespace

LogState::~LogState() {
    writeOut(pending);
    // A run that ends without flushRepeats() still says how often its errors came back.
    for (auto& [line, r] : repeats)
        if (r.count > 1 + r.reported) {
            const std::string out = repeatedLine(line, r.count - 1);
            if (file.is_open())
                file << out << '\n';
            else if (!quiet)
                std::fprintf(stderr, "%s\n", out.c_str());
        }
}

void Log::info(std::string_view line) {
    write(std::string(line));
}
void Log::error(std::string_view line) {
    write("error: " + std::string(line));
}

void Log::recurringError(std::string_view line) {
    std::string text = "error: " + std::string(line);
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.repeats.find(text);
    if (it == s.repeats.end()) {
        if (s.repeats.size() >= kMaxCauses) flushRepeatsLocked();
        s.repeats.emplace(text, Repeats{1, 0, s.written});
        writeLocked(std::move(text));
        return;
    }
    Repeats& r = it->second;
    const uint64_t again = r.count++; // repeats so far, this one included
    if (milestone(again) && again >= 10) {
        r.reported = again;
        writeLocked(repeatedLine(text, again));
    }
}

void Log::flushRepeats() {
    std::lock_guard lock(state().mutex);
    flushRepeatsLocked();
}

void Log::flushRepeatsLocked() {
    auto& s = state();
    std::vector<std::pair<uint64_t, std::string>> counts; // in the order they were first written
    for (auto& [line, r] : s.repeats)
        if (r.count > 1 + r.reported) counts.emplace_back(r.first, repeatedLine(line, r.count - 1));
    std::sort(counts.begin(), counts.end());
    for (auto& [first, line] : counts) writeLocked(std::move(line));
    s.repeats.clear();
}

uint64_t Log::written() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.written;
}

void Log::write(std::string line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    writeLocked(std::move(line));
}

void Log::writeLocked(std::string line) {
    auto& s = state();
    ++s.written;
    if (s.file.is_open()) {
        s.file << line << '\n';
        s.file.flush();
    } else if (!s.quiet) {
        s.pending += line.c_str(); // as printf's %s wrote it: up to a NUL
        s.pending += '\n';
        if (!s.held || line.rfind("error: ", 0) == 0 || s.pending.size() >= kHeldBytes)
            flushLocked();
    }
    s.recent.push_back(std::move(line));
    if (s.recent.size() > kRecent) s.recent.pop_front();
}

void Log::flushLocked() {
    writeOut(state().pending);
}

void Log::flush() {
    std::lock_guard lock(state().mutex);
    flushLocked();
}

void Log::hold(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.held = on;
    if (!on) flushLocked();
}

bool Log::toFile(const std::string& path) {
    flushRepeats(); // counts belong to the file their first line went to
    auto& s = state();
    std::lock_guard lock(s.mutex);
    writeOut(s.pending); // what was held belongs to stderr
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

std::string Log::excerpt(std::string_view text, size_t max) {
    if (text.size() <= max) return std::string(text);
    size_t end = max;
    // Not inside a UTF-8 sequence: back up over its continuation bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "\u2026 (" + std::to_string(text.size()) + " bytes)";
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
    s.repeats.clear();
}

} // namespace fl
