#pragma once
// Shared by the fuzz targets: a scratch folder of this process, file writing, the input split in
// two at a marker, and the shipped assets.
#include "platform/core/Log.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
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

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
