#pragma once
#include "platform/adnetworks/AdTypes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fl {

// What one ad unit does in the sandbox. Every field has a default, so a config file only says
// what differs.
struct UnitBehaviour {
    double fill = 1;                   // chance that a load fills, drawn per request
    AdError loadError{3, "No fill."};  // what a load that does not fill reports
    bool silentFailure = false;        // such a load reports neither an ad nor an error
    double latency = 0.5;              // seconds of unscaled time from request to result
    double closeAfter = 5;             // seconds a shown ad stays up when nobody closes it
    std::optional<AdError> showError;  // set: every show of the unit fails with it
    std::optional<AdValue> paid;       // set: each impression reports this paid event
    Reward reward{"coins", 1};         // what a rewarded format grants
    std::optional<double> rewardAfter; // set: reward earned after this long on screen
                                       // (closed sooner: none); unset: at the close
    std::string placement = "DefaultRewardedVideo"; // second network's reward placement
    double clickCloseAfter = 2;                     // a clicked banner's page stays this long
};

// The sandboxes' settings: assets/config/adnetworks.json, with DATA/adnetworks.json applied over
// it as a JSON merge patch. Comments are "note" strings, at any level. Per network ("main",
// "second"), a unit's behaviour is the built-in default, then units["*"], then formats[format],
// then units[unit id], each overriding only the fields it names. Times are seconds from 0 to
// kMaxSeconds, fills from 0 to 1.
class AdNetworkConfig {
  public:
    static constexpr double kMaxSeconds = 3600;

    AdNetworkConfig(); // built-in defaults only

    // From a JSON text (tests, benchmarks). Each mistake (unknown settings, wrong kinds, numbers
    // out of range) is logged naming `origin` and the setting, and that setting keeps its
    // default; the rest still applies.
    static AdNetworkConfig fromText(std::string_view jsonText, std::string_view origin = "");
    // The files are all or nothing: a file that cannot be read (syntax, nesting deeper than the
    // data-file limit) or holds a mistake is reported once, naming the file and the JSON path,
    // and not used: a bad shipped file leaves the built-in defaults, a bad data-folder file the
    // shipped settings. A missing file is no error.
    static AdNetworkConfig load(const std::filesystem::path& assetsDir,
                                const std::filesystem::path& dataDir);

    // network: "main" or "second"; the second network has no unit ids and passes the format.
    UnitBehaviour unit(std::string_view network, std::string_view format,
                       std::string_view unitId) const;
    double initLatency(std::string_view network) const;
    std::optional<AdError> inspectorError() const; // main network's ad inspector
    std::string pluginVersion() const;             // second network

    struct Document; // the settings as read, kept out of this header

  private:
    std::shared_ptr<const Document> doc_;
};

} // namespace fl
