/*
 * Loads, builds and writes pictures as tightly packed rows of four bytes per pixel, leaving the
 * decoding to stb_image and the encoding to stb_image_write.
 */
#include "platform/render/RgbaImage.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace fl {

bool RgbaImage::load(const std::filesystem::path& file, RgbaImage& out, std::string& error) {
    int w = 0, h = 0, comps = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &comps, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = why ? why : "cannot be read";
        if (error == "can't fopen") error = "cannot open";
        return false;
    }
    // `out` is not touched until decoding has succeeded, so a failed load leaves the caller's
    // picture as it was.
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return true;
}

RgbaImage RgbaImage::placeholder() {
    RgbaImage img;
    img.width = img.height = 2;
    img.rgba = {255, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 255, 255};
    return img;
}

bool RgbaImage::savePng(const std::filesystem::path& file) const {
    // A buffer shorter than its stated size would have the encoder read past its end.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return false;
    return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

} // namespace fl
