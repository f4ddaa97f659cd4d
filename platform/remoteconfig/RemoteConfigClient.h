#pragma once
#include "platform/core/Subsystem.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// Where the values of an answer came from.
enum class ConfigOrigin { Default, Cached, Remote };
enum class ConfigRequestStatus { None, Failed, Success, Pending };
std::string_view configOriginName(ConfigOrigin origin); // "Default", "Cached", "Remote"

struct ConfigResponse {
    ConfigOrigin origin = ConfigOrigin::Default;
    ConfigRequestStatus status = ConfigRequestStatus::None;
};

// The user or app attributes sent with a fetch: names and values.
using ConfigAttributes = std::map<std::string, std::string>;

struct RemoteConfigSettings {
    std::filesystem::path assetsDir; // the service: config/remote-config.json
    std::filesystem::path dataDir;   // remote-config.json (overrides the service), the cache
    bool serviceReachable = true;    // `--remote-config off` clears it
    double latency = 0.5;            // seconds of unscaled time from fetch to answer
};

// The remote configuration client. A fetch is answered, after the latency, on the main loop
// (from update()): when the service is reachable with the service's values (origin Remote,
// also saved to DATA/remote-config-cache.json); otherwise with the cache's values when there
// is a readable cache (Cached), else with none (Default). The service's values are
// DATA/remote-config.json when there is a readable one (a broken one is reported and the
// shipped assets/config/remote-config.json answers). Files are read through the depth-limited
// data-file reader; a number the game reads that is out of its range is reported naming the
// file and the key, and reads as absent. Main thread only.
class RemoteConfigClient : public Subsystem {
  public:
    explicit RemoteConfigClient(RemoteConfigSettings settings);

    // Every handler hears every answer; subscribing twice means hearing it twice.
    void subscribeFetchCompleted(std::function<void(const ConfigResponse&)> handler);
    // The attributes are logged with the request; the service answers the same whatever they
    // hold.
    void fetch(const ConfigAttributes& userAttributes, const ConfigAttributes& appAttributes);

    // A number of the last answer's values; `def` when there is no answer yet, the key is
    // absent or holds no number.
    float getFloat(std::string_view key, float def) const;

    void pollInput(World& world) override; // the frame's time
    void update(World& world) override;    // delivers the answers that are due

    // The range of the numbers the game reads, by key; any other number must fit a float.
    struct Range {
        const char* key;
        double min, max;
    };
    static constexpr Range kRanges[] = {{"adsTimer", -86400, 86400}}; // seconds

  private:
    ConfigResponse answer();

    RemoteConfigSettings settings_;
    double now_ = 0;
    std::vector<double> pending_;                       // due times, in the order fetched
    std::map<std::string, float, std::less<>> numbers_; // the last answer's usable numbers
    std::string document_ = "{}";                       // the last answer as it came
    std::vector<std::function<void(const ConfigResponse&)>> handlers_;
};

} // namespace fl
