#pragma once
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class SceneFile;

// The layout half of `firelane check-scenes`: what a player sees of each scene's interface.
//
// - Adverts: each banner a scene's behaviours ask the ad facade for (the standard banner at the
//   top, the smart banner at the bottom, the loading ad where the controller's
//   `squareBannerPos` puts it, the second network's banner) covers a rect of the canvas; an
//   element under one is refused unless the scene marks it `"decoration": true`. An advert
//   asked for only with the pause or on leaving (under a veil) spares the elements marked
//   `"coveredWhenPaused": true`; the adverts of play still hold them.
// - Text: a label whose text must shrink below kReadable canvas pixels to fit its box, whose box
//   overlaps a sibling picture or control, or whose text runs across an icon is refused.
//
// Reads scene data only: no object is built and no hook runs. Main thread.
class LayoutCheck {
  public:
    static constexpr float kReadable = 22; // canvas pixels

    struct Placement {
        std::string name;         // "the bottom banner"
        glm::vec4 rect;           // x, y, width, height on the 1920x1080 canvas
        bool whilePaused = false; // asked for only with the pause or on leaving the scene
    };
    // Measures one line of label text at px pixels; empty: labels are not measured.
    using Measure = std::function<float(std::string_view line, float px)>;

    struct Context {
        int squareBannerPos = 0; // the controller's, where the scene has none of its own
        Measure measure;
        std::set<std::string, std::less<>> iconSprites;
    };

    // The adverts the scene's behaviours and controls ask for, each once.
    static std::vector<Placement> placements(const SceneFile& scene, int squareBannerPos);
    // One message per fault of one scene, each starting with `fileName`.
    static std::vector<std::string> check(const SceneFile& scene, const std::string& fileName,
                                          const Context& context);
    // Every scene of the assets (files that do not parse are left to the scene check), measured
    // with the game's label font and sprites.
    static std::vector<std::string> run(const std::filesystem::path& assetsDir);
};

} // namespace fl
