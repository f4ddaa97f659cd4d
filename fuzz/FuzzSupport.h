#pragma once
// Shared by the fuzz targets: a scratch folder of this process, file writing, the input split in
// two at a marker, and the shipped assets.
#include "platform/core/Log.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace fl::fuzz {

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto p = std::filesystem::temp_directory_path() / ("fl-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

// A fresh empty folder under the scratch folder.
inline std::filesystem::path freshDir(const std::string& name) {
    const auto p = scratch() / name;
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p, ec);
    return p;
}

// libFuzzer's timers interrupt system calls (EINTR), so every one of these goes on after a
// signal; a short write goes on with the rest. False when the file cannot be written.
inline bool writeFile(const std::filesystem::path& file, std::string_view bytes) {
    int fd;
    do fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else
            ok = n < 0 && errno == EINTR;
    }
    return ::close(fd) == 0 && ok;
}

// The whole file, or "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    int fd;
    do fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return {};
    std::string out;
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return out;
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// "A<marker>B" -> {A, B}; no marker: {all, ""} and `found` false.
inline std::pair<std::string_view, std::string_view>
split(std::string_view all, std::string_view marker, bool* found = nullptr) {
    const auto at = all.find(marker);
    if (found) *found = at != std::string_view::npos;
    if (at == std::string_view::npos) return {all, {}};
    return {all.substr(0, at), all.substr(at + marker.size())};
}

inline std::filesystem::path assets() {
    return FL_FUZZ_ASSETS;
}

// The log would fill the terminal at tens of thousands of inputs a second.
inline void quiet() {
    static const bool once = [] {
        Log::setQuiet(true);
        return true;
    }();
    (void)once;
}

} // namespace fl::fuzz
