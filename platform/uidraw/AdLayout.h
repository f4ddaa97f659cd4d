#pragma once
#include "platform/adnetworks/AdTypes.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace fl {

class AdScreen;
class BannerView;
class World;

// Where the sandboxes' adverts sit on the 1920x1080 canvas, for the painter that draws them and
// the input bridge that takes their taps: one place, so the close control is pressed where it is
// drawn. Rects are x, y, width, height in canvas pixels.
struct AdLayout {
    // A phone of this shape shows 1080 pixels at 420 dpi: 2.625 pixels per density-independent
    // pixel, the unit banner sizes come in.
    static constexpr float kPixelsPerDp = 2.625f;
    static constexpr glm::vec4 kCard{0, 0, 1920, 1080};
    static constexpr glm::vec4 kClose{1760, 40, 120, 120};

    struct Banner {
        glm::vec4 rect;
        std::string network;              // "main", "second"
        std::string label;                // what the placeholder says
        std::shared_ptr<BannerView> view; // main network only: a tap clicks it
    };

    // The shared screen of the world's ad networks; nullptr in a world without them.
    static AdScreen* screen(World& world);
    // Every banner on screen now, main network's first.
    static std::vector<Banner> banners(World& world);
    // The same into `reuse`, whose banners and their strings are filled in place: a frame that
    // shows the banners of the last one allocates nothing. The list stays valid until the next
    // call with `reuse`; its views hold the banners until then (drop() lets them go).
    struct Reused {
        std::vector<Banner> list;
        std::vector<std::shared_ptr<BannerView>> views;
        void drop();
    };
    static const std::vector<Banner>& banners(World& world, Reused& reuse);
    static glm::vec4 bannerRect(AdSize size, AdPosition position, int x = 0, int y = 0);

    static bool inside(glm::vec4 rect, glm::vec2 p) {
        return p.x >= rect.x && p.y >= rect.y && p.x < rect.x + rect.z && p.y < rect.y + rect.w;
    }
};

} // namespace fl
