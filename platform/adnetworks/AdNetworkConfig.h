#pragma once
#include "platform/adnetworks/AdTypes.h"

#include <filesystem>
#include <nlohmann/json.hpp>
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
// it as a JSON merge patch. Per network ("main", "second"), a unit's behaviour is the built-in
// default, then units["*"], then formats[format], then units[unit id], each overriding only the
// fields it names.
class AdNetworkConfig {
  public:
    AdNetworkConfig(); // built-in defaults only

    // Mistakes (unknown settings, wrong kinds) are logged naming `origin` and the setting, and
    // that setting keeps its default; the rest of the file still applies.
    static AdNetworkConfig fromJson(const nlohmann::json& doc, std::string_view origin = "");
    // A missing file is no error; an unreadable one is logged and skipped.
    static AdNetworkConfig load(const std::filesystem::path& assetsDir,
                                const std::filesystem::path& dataDir);

    // network: "main" or "second"; the second network has no unit ids and passes the format.
    UnitBehaviour unit(std::string_view network, std::string_view format,
                       std::string_view unitId) const;
    double initLatency(std::string_view network) const;
    std::optional<AdError> inspectorError() const; // main network's ad inspector
    std::string pluginVersion() const;             // second network

    const nlohmann::json& document() const { return doc_; }

  private:
    void check(std::string_view origin) const;
    nlohmann::json doc_;
};

} // namespace fl
