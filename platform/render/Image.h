#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fl {

// An RGBA8 picture, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // Reads a PNG (or any format stb_image knows). False with `error` set when it cannot.
    static bool load(const std::filesystem::path& file, Image& out, std::string& error);
    // A 2×2 magenta and black check: what a texture that cannot be read is drawn with.
    static Image placeholder();
    // Writes a PNG; rows from the top.
    bool savePng(const std::filesystem::path& file) const;
};

} // namespace fl
