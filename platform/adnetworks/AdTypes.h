#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// Plain values that travel through the ad networks' surface.

// What a unit serves; also the name used in log lines and in adnetworks.json.
enum class AdFormat { AppOpen, Interstitial, Rewarded, RewardedInterstitial, Banner };
std::string_view adFormatName(AdFormat format); // "app-open", "interstitial", ...

struct AdError {
    int code = 0;
    std::string message;
};

// Built fresh for every load; the sandbox logs its keywords with the request.
struct AdRequest {
    std::vector<std::string> keywords;
    AdRequest& addKeyword(std::string keyword) {
        keywords.push_back(std::move(keyword));
        return *this;
    }
};

enum class AdValuePrecision { Unknown, Estimated, PublisherProvided, Precise };

// What one impression earned (a paid event).
struct AdValue {
    std::string currencyCode;
    int64_t valueMicros = 0;
    AdValuePrecision precision = AdValuePrecision::Unknown;
};

struct Reward {
    std::string type;
    double amount = 0;
};

enum class ChildDirectedTreatment { Unspecified, ChildDirected, NotChildDirected };

// Applied before initialisation; the sandbox keeps it for whoever wants to check it.
struct RequestConfiguration {
    ChildDirectedTreatment childDirectedTreatment = ChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds;
};

// Passed to the initialisation callback. Nobody needs more than "done".
struct InitStatus {
    bool complete = true;
};

enum class AppState { Foreground, Background };
std::string_view appStateName(AppState state); // "Foreground", "Background"

enum class ScreenOrientation { Portrait, Landscape };

// A banner's size in density-independent pixels; width -1 is the full width of the screen.
struct AdSize {
    enum class Kind { Banner, SmartBanner, MediumRectangle };
    Kind kind = Kind::Banner;
    int width = 320;
    int height = 50;

    static AdSize banner() { return {Kind::Banner, 320, 50}; }
    static AdSize smartBanner() { return {Kind::SmartBanner, -1, 50}; }
    // The medium rectangle, the game's "square" loading ad.
    static AdSize mediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
    bool operator==(const AdSize&) const = default;
};

// Where a banner sits; Custom means the x, y the view was created with.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center, Custom };
std::string_view adPositionName(AdPosition position);

} // namespace fl
