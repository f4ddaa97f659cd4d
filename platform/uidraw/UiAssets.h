#pragma once
#include <filesystem>
#include <imgui.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fl {

// The interface's font and sprites, packed into ImGui's font atlas so that text and sprites share
// one texture (the ImGui backend uploads it; nothing here touches GL). Load once, after the ImGui
// context exists and before the backend builds its font texture (the first frame).
//
// A font or sprite atlas that cannot be read is one error naming the file; the game goes on with
// ImGui's built-in font, and sprites drawn as placeholders.
class UiAssets {
  public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kLabelFontSize = 48; // labels scale from this
    static constexpr float kToolFontSize = 17;  // the inspector and the overlay pass

    struct Sprite {
        ImVec2 uv0, uv1;   // in the font atlas
        ImVec2 size;       // pixels of the sprite
        float border = 0;  // nine-slice border in pixels (0: stretched whole)
        bool icon = false; // a picture that says something itself: no text belongs over it
    };

    // spritesDir holds atlas.json and the image it names. Adds to `atlas` and builds it again, so
    // a texture made from it before must be made again.
    void load(ImFontAtlas& atlas, const std::filesystem::path& spritesDir,
              const std::filesystem::path& fontFile = kDefaultFont);

    // nullptr for a name the atlas lacks (and for every name when the atlas did not load).
    const Sprite* sprite(std::string_view name) const;
    // The names of the icon sprites (Sprite::icon).
    std::vector<std::string> iconNames() const;
    bool spritesLoaded() const { return spritesLoaded_; }
    bool fontLoaded() const { return fontLoaded_; }
    ImFont* labelFont() const { return labelFont_; }
    ImFont* toolFont() const { return toolFont_; }
    ImVec2 whiteUv() const { return whiteUv_; }
    const std::filesystem::path& atlasFile() const { return atlasFile_; }

  private:
    struct Pending {
        std::string name;
        int rect;
        int x, y, w, h;
        float border;
        bool icon;
    };
    bool readSprites(ImFontAtlas& atlas, const std::filesystem::path& dir);

    std::unordered_map<std::string, Sprite> sprites_;
    std::vector<Pending> pending_;
    std::vector<unsigned char> pixels_; // the sprite image while loading
    int pixelsW_ = 0, pixelsH_ = 0;
    std::filesystem::path atlasFile_;
    bool spritesLoaded_ = false;
    bool fontLoaded_ = false;
    ImFont* labelFont_ = nullptr;
    ImFont* toolFont_ = nullptr;
    ImVec2 whiteUv_{0, 0};
};

} // namespace fl
