#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fl {

// An RGBA8 picture, rows from the top. (Not "Image": that is the interface toolkit's component,
// and two classes of one name break the program in subtle ways.)
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // Reads a PNG (or any format stb_image knows). False with `error` set when it cannot.
    static bool load(const std::filesystem::path& file, RgbaImage& out, std::string& error);
    // A 2×2 magenta and black check: what a texture that cannot be read is drawn with.
    static RgbaImage placeholder();
    // Writes a PNG; rows from the top.
    bool savePng(const std::filesystem::path& file) const;
};

} // namespace fl
