/*
 * Packs the interface's font and sprites into one ImGui atlas and then serves sprites by name. The
 * order in load matters: fonts are added, readSprites decodes the sheet and reserves a rect for
 * each sprite, the atlas is built, and only then are pixels copied, because the places and the
 * texture do not exist earlier. `pending_` and `pixels_` carry the sprites between those steps.
 * Failures are logged and replaced by the built-in font or by absent sprites, so load carries on.
 */
#include "platform/uidraw/UiAssets.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <stb/stb_truetype.h>

namespace fl {

namespace {

// An empty result comes with `error` set, so a caller can test the data alone.
std::vector<unsigned char> readAll(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return {};
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (data.empty()) error = "empty file";
    return data;
}

// ImGui asserts on a font it cannot parse, so the file is checked here first.
bool usableFont(const std::vector<unsigned char>& data, std::string& error) {
    // stb_truetype is never told how long the data is, so the length has to be checked before it
    // reads.
    if (data.size() < 12) {
        error = "too short for a font";
        return false;
    }
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
        error = "not a TrueType font";
        return false;
    }
    // Glyph index 0 means the font has no glyph for that character.
    if (stbtt_FindGlyphIndex(&info, 'A') == 0) {
        error = "the font has no Latin letters";
        return false;
    }
    return true;
}

ImFont* addFont(ImFontAtlas& atlas, const std::vector<unsigned char>& data, float size) {
    // Pairs of first and last code point, ended by 0. ImGui keeps the pointer and reads the ranges
    // when the atlas is built, so the array must be static.
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};
    ImFontConfig cfg;
    // Oversampling sharpens small text placed between pixels; the label font is drawn at its size
    // or smaller, where it shows nothing and would take half the atlas.
    cfg.OversampleH = size < 32 ? 2 : 1;
    cfg.OversampleV = 1;
    // The same font data is added at two sizes, and the atlas frees a buffer for each, so each
    // call hands over its own copy.
    void* copy = IM_ALLOC(data.size()); // the atlas owns and frees it
    std::memcpy(copy, data.data(), data.size());
    return atlas.AddFontFromMemoryTTF(copy, static_cast<int>(data.size()), size, &cfg, ranges);
}

} // namespace

const UiAssets::Sprite* UiAssets::sprite(std::string_view name) const {
    // The pointer returned leads into the map, which load clears; look a sprite up again after a
    // reload.
    auto it = sprites_.find(std::string(name));
    return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> UiAssets::iconNames() const {
    std::vector<std::string> out;
    for (const auto& [name, s] : sprites_)
        if (s.icon) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

bool UiAssets::readSprites(ImFontAtlas& atlas, const std::filesystem::path& dir) {
    atlasFile_ = dir / "atlas.json";
    nlohmann::json doc;
    std::string error;
    if (!readJsonFile(atlasFile_, doc, error)) {
        Log::error("ui: sprite atlas " + atlasFile_.string() + ": " + error +
                   "; sprites are drawn as placeholders");
        return false;
    }
    std::filesystem::path image;
    try {
        const std::string name = doc.at("image").get<std::string>();
        // Only a plain file name is accepted: a separator or `..` would lead out of the index's
        // folder.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "..")
            throw std::runtime_error("the image must be a file beside the index");
        image = dir / name;
        for (auto& [name, s] : doc.at("sprites").items()) {
            Pending p{name,
                      0,
                      s.at("x").get<int>(),
                      s.at("y").get<int>(),
                      s.at("w").get<int>(),
                      s.at("h").get<int>(),
                      s.value("border", 0.0f),
                      s.value("icon", false)};
            if (p.w <= 0 || p.h <= 0 || p.x < 0 || p.y < 0 || p.w > 4096 || p.h > 4096)
                throw std::runtime_error("sprite \"" + name + "\" has no area");
            pending_.push_back(std::move(p));
        }
    } catch (const std::exception& e) {
        // One bad entry gives up the whole index, so the sprites read before it are dropped as
        // well.
        pending_.clear();
        Log::error("ui: sprite atlas " + atlasFile_.string() + ": " + e.what() +
                   "; sprites are drawn as placeholders");
        return false;
    }
    std::vector<unsigned char> bytes = readAll(image, error);
    int w = 0, h = 0, channels = 0;
    // The final 4 asks stb_image for RGBA whatever the file holds; the size arithmetic here and
    // the row copies in load count on four bytes a pixel.
    unsigned char* px = bytes.empty()
                            ? nullptr
                            : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                    &w, &h, &channels, 4);
    if (!px) {
        pending_.clear();
        Log::error("ui: sprite atlas image " + image.string() + ": " +
                   (error.empty() ? stbi_failure_reason() : error) +
                   "; sprites are drawn as placeholders");
        return false;
    }
    pixels_.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    pixelsW_ = w;
    pixelsH_ = h;
    for (Pending& p : pending_) {
        // Unlike a malformed entry, a sprite outside the image costs only itself: -1 makes load
        // skip it. In an image 512 wide, x 500 with w 20 ends at 520 and is refused.
        if (p.x + p.w > w || p.y + p.h > h) {
            Log::error("ui: sprite atlas " + atlasFile_.string() + ": sprite \"" + p.name +
                       "\" lies outside the image; it is drawn as a placeholder");
            p.rect = -1;
            continue;
        }
        // This only reserves room and gives an index; where the rect lies is known after Build.
        p.rect = atlas.AddCustomRectRegular(p.w, p.h);
    }
    return true;
}

void UiAssets::load(ImFontAtlas& atlas, const std::filesystem::path& spritesDir,
                    const std::filesystem::path& fontFile) {
    // Fonts already in the atlas stay (and their ImFont pointers with them); the atlas is built
    // again with ours added.
    sprites_.clear();
    pending_.clear();
    atlas.TexDesiredWidth = 2048;
    // As tall as what it holds: a software renderer keeps every texel of it in memory.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    std::string error;
    std::vector<unsigned char> font = readAll(fontFile, error);
    // usableFont runs only when there is data, so the reason readAll gave for an empty result is
    // kept for the log.
    fontLoaded_ = !font.empty() && usableFont(font, error);
    if (fontLoaded_) {
        toolFont_ = addFont(atlas, font, kToolFontSize);
        labelFont_ = addFont(atlas, font, kLabelFontSize);
    } else {
        Log::error("ui: font " + fontFile.string() + ": " + error +
                   "; text is drawn with the built-in font");
        toolFont_ = labelFont_ = atlas.AddFontDefault();
    }
    const bool sprites = readSprites(atlas, spritesDir);
    if (!atlas.Build()) {
        Log::error("ui: font " + fontFile.string() +
                   ": could not be rasterised; text is drawn with the built-in font");
        atlas.Clear();
        fontLoaded_ = false;
        toolFont_ = labelFont_ = atlas.AddFontDefault();
        // Clear threw away the reserved rects along with the fonts, so the old indices mean
        // nothing. Each sprite that had a rect reserves one again; those marked -1 stay out.
        for (Pending& p : pending_)
            if (p.rect >= 0) p.rect = atlas.AddCustomRectRegular(p.w, p.h);
        atlas.Build();
    }
    unsigned char* tex = nullptr;
    int tw = 0, th = 0;
    // These are the atlas's own RGBA pixels, not a copy, so what is written through `tex` is part
    // of the texture taken from the atlas later.
    atlas.GetTexDataAsRGBA32(&tex, &tw, &th);
    whiteUv_ = atlas.TexUvWhitePixel;
    for (const Pending& p : pending_) {
        if (p.rect < 0) continue;
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(p.rect);
        // A sprite the packer found no room for gets no entry, and sprite() then returns nullptr
        // as it does for an unknown name.
        if (!r || !r->IsPacked()) continue;
        // Sheet and atlas differ in width, so rows are copied one by one from byte (y * width + x)
        // * 4. In a sheet 256 wide, a sprite at (8, 2) starts at byte 2080.
        for (int row = 0; row < p.h; ++row)
            std::memcpy(tex + (static_cast<size_t>(r->Y + row) * tw + r->X) * 4,
                        pixels_.data() + (static_cast<size_t>(p.y + row) * pixelsW_ + p.x) * 4,
                        static_cast<size_t>(p.w) * 4);
        Sprite s;
        atlas.CalcCustomRectUV(r, &s.uv0, &s.uv1);
        s.size = ImVec2(static_cast<float>(p.w), static_cast<float>(p.h));
        s.border = p.border;
        s.icon = p.icon;
        sprites_.emplace(p.name, s);
    }
    // Tells that the index and image were read; single sprites may still have been left out.
    spritesLoaded_ = sprites;
    pending_.clear();
    pixels_.clear();
    // clear alone would keep the memory of the decoded sheet, which is not needed once its pixels
    // are in the atlas.
    pixels_.shrink_to_fit();
}

} // namespace fl
