/*
 * Reads the default framebuffer back into an opaque, top-down RGBA image and saves it as a PNG; it
 * needs the GL context current on the calling thread, and leaves framebuffer 0 bound for reading
 * and the pack alignment at 1.
 */
#include "platform/window/Screenshot.h"

#include "platform/render/GlApi.h"

#include <cstring>

namespace fl {

RgbaImage readFramebuffer(int width, int height) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.rgba.resize(size_t(width) * height * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL's rows start at the bottom.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends inwards; with height 5, rows 0 and 1 trade with 4 and 3, and row 2
    // stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = img.rgba.data() + row * y;
        uint8_t* b = img.rgba.data() + row * (height - 1 - y);
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Alpha left by blending would make the PNG see-through.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool saveScreenshot(int width, int height, const std::filesystem::path& file, std::string& error) {
    RgbaImage img = readFramebuffer(width, height);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!img.savePng(file)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace fl
