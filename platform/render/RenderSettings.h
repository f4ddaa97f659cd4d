#pragma once
#include "platform/render/Material.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>

namespace fl {

enum class ShadowQuality { Off, HardOnly, HardAndSoft };
const char* shadowQualityName(ShadowQuality q); // "off", "hard", "hard and soft"

// The engine's graphics settings: a quality level (0 low, 1 medium, 2 high) and the global shadow
// setting. The renderer reads them whenever it draws, so a change shows from the next frame on;
// headless runs keep them all the same, so the settings screens work alike everywhere. Nothing
// here is saved: the settings screens store the player's choice and the game applies it at
// start. Provided to the world like the device (world.get<RenderSettings>()). Main thread only.
class RenderSettings {
  public:
    static constexpr int kQualityLevels = 3;
    static constexpr int kDefaultQualityLevel = 2;

    // "Low", "Medium", "High"; "?" for a level that does not exist.
    static const char* qualityName(int level);

    int qualityLevel() const { return quality_; }
    // A level outside 0..2 is logged as an error and changes nothing (false). A change is one
    // log line, with `why` after the level when given.
    bool setQualityLevel(int level, const std::string& why = "");
    // The player's choice (or the command line's): set like setQualityLevel, and from then on the
    // level is theirs, so nothing picks one for the machine (QualityGovernor).
    bool chooseQualityLevel(int level);
    bool qualityChosen() const { return chosen_; }

    ShadowQuality shadows() const { return shadows_; }
    void setShadows(ShadowQuality shadows);

    // The scene's sky; the renderer reads its "_Rotation" (degrees about the vertical: the
    // clouds turn) and tints its built-in sky by the colour.
    Material sky;

    // The light of the level: a sun (direction it shines along, colour), an ambient term from
    // above and below, and distance fog in the sky's horizon colour.
    glm::vec3 sunDirection{-0.45f, -0.8f, 0.4f};
    glm::vec3 sunColor{1.0f, 0.95f, 0.85f};
    glm::vec3 ambientSky{0.5f, 0.55f, 0.64f};
    glm::vec3 ambientGround{0.3f, 0.28f, 0.26f};
    float fogDensity = 0.0035f; // per metre, squared-exponential

    // Moves on with every change, so a renderer can tell when to rebuild what depends on them.
    uint64_t revision() const { return revision_; }

  private:
    int quality_ = kDefaultQualityLevel;
    bool chosen_ = false;
    ShadowQuality shadows_ = ShadowQuality::HardAndSoft;
    uint64_t revision_ = 0;
};

} // namespace fl
