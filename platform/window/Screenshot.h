#pragma once
#include "platform/render/RgbaImage.h"

#include <filesystem>
#include <string>

namespace fl {

// What the default framebuffer shows now (call before the swap), rows from the top, opaque.
RgbaImage readFramebuffer(int width, int height);
// Writes it as a PNG; false with `error` set.
bool saveScreenshot(int width, int height, const std::filesystem::path& file, std::string& error);

} // namespace fl
