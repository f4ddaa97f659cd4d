/*
 * Applies changes to the graphics settings: a setter checks the new value, stores it, moves
 * revision_ on and logs one line, while setting the current value again does none of that.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Log.h"

#include <string>

namespace fl {

const char* shadowQualityName(ShadowQuality q) {
    switch (q) {
    case ShadowQuality::Off:
        return "off";
    case ShadowQuality::HardOnly:
        return "hard";
    case ShadowQuality::HardAndSoft:
        return "hard and soft";
    }
    // Reached only by a value that is none of the enumerators, such as a number cast to the type.
    return "?";
}

const char* RenderSettings::qualityName(int level) {
    static const char* const names[kQualityLevels] = {"Low", "Medium", "High"};
    return level >= 0 && level < kQualityLevels ? names[level] : "?";
}

bool RenderSettings::setQualityLevel(int level, const std::string& why) {
    if (level < 0 || level >= kQualityLevels) {
        Log::error("render: no quality level " + std::to_string(level) + " (levels are 0 to " +
                   std::to_string(kQualityLevels - 1) + "); staying at " +
                   std::to_string(quality_));
        return false;
    }
    // Already there: this counts as success, but the revision stands still, so nothing is rebuilt
    // for it.
    if (level == quality_) return true;
    quality_ = level;
    ++revision_;
    Log::info("render: quality level " + std::to_string(level) + " (" + qualityName(level) + ")" +
              (why.empty() ? "" : ": " + why));
    return true;
}

// Picking the level already in use still marks it as chosen, since setQualityLevel returns true
// for it. A level out of range leaves an earlier choice, or the lack of one, as it was.
bool RenderSettings::chooseQualityLevel(int level) {
    if (!setQualityLevel(level)) return false;
    chosen_ = true;
    return true;
}

void RenderSettings::setShadows(ShadowQuality shadows) {
    if (shadows == shadows_) return;
    shadows_ = shadows;
    ++revision_;
    Log::info(std::string("render: shadows ") + shadowQualityName(shadows));
}

} // namespace fl
