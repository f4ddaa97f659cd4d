/*
 * Turns the ad enums into fixed lower-case or capitalised names, returned as views of string
 * literals that stay valid for the whole run.
 */
#include "platform/adnetworks/AdTypes.h"

namespace fl {

std::string_view adFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::AppOpen:
        return "app-open";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    case AdFormat::RewardedInterstitial:
        return "rewarded-interstitial";
    case AdFormat::Banner:
        return "banner";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new format lacks a name.
    return "unknown";
}

std::string_view appStateName(AppState state) {
    // Two-way choice: a third state would be named "Background" until it is handled here.
    return state == AppState::Foreground ? "Foreground" : "Background";
}

std::string_view adPositionName(AdPosition position) {
    switch (position) {
    case AdPosition::Top:
        return "top";
    case AdPosition::Bottom:
        return "bottom";
    case AdPosition::TopLeft:
        return "top-left";
    case AdPosition::TopRight:
        return "top-right";
    case AdPosition::BottomLeft:
        return "bottom-left";
    case AdPosition::BottomRight:
        return "bottom-right";
    case AdPosition::Center:
        return "center";
    case AdPosition::Custom:
        return "custom";
    }
    return "unknown";
}

} // namespace fl
