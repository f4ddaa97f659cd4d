/*
 * Answers configuration fetches from JSON files after a set delay. fetch() only queues a due time;
 * update() later takes the due entries, has answer() replace the current values from the service
 * files, the cache or nothing, and passes the outcome to the subscribed handlers. The new values
 * are already in place when a handler runs, so it can call getFloat() at once. Time comes from
 * now_, which pollInput() and update() refresh from the world's unscaled clock.
 */
#include "platform/remoteconfig/RemoteConfigClient.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

namespace fl {
namespace {
using nlohmann::json;

struct Values {
    std::map<std::string, float, std::less<>> numbers;
    std::string document;
};

// The file's values; nothing when it is missing or cannot be used (reported, naming the file).
// A number out of its range is reported naming the file and the key, and left out.
std::optional<Values> readValues(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing; it then counts as a missing
    // file and is not logged.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    json j;
    std::string error;
    if (!readJsonFile(file, j, error)) {
        Log::error("remote config: cannot read " + file.string() + ": " + error + "; ignored");
        return std::nullopt;
    }
    if (!j.is_object()) {
        Log::error("remote config: " + file.string() + " is not an object of values; ignored");
        return std::nullopt;
    }
    Values v;
    for (auto& [key, value] : j.items()) {
        if (!value.is_number()) continue; // read as absent, whatever else it holds
        const double d = value.get<double>();
        // The lower bound is -max() because min() is the smallest positive normal float. A key in
        // kRanges replaces both bounds: adsTimer at 90000 exceeds 86400 and is left out, so
        // getFloat() returns its default.
        double min = -std::numeric_limits<float>::max(), max = std::numeric_limits<float>::max();
        for (const auto& r : RemoteConfigClient::kRanges)
            if (key == r.key) min = r.min, max = r.max;
        if (!std::isfinite(d) || d < min || d > max) {
            std::ostringstream range;
            range << min << " to " << max;
            Log::error("remote config: " + file.string() + ": " + key +
                       ": expected a number from " + range.str() + "; read as absent");
            continue;
        }
        v.numbers.emplace(key, static_cast<float>(d));
    }
    // The whole object is kept, rejected entries included, so a later read of the cache checks and
    // reports them again.
    v.document = j.dump(2);
    return v;
}

std::string attributes(const ConfigAttributes& a) {
    json j = json::object();
    for (auto& [k, v] : a) j[k] = v;
    return j.dump();
}
} // namespace

std::string_view configOriginName(ConfigOrigin origin) {
    switch (origin) {
    case ConfigOrigin::Default:
        return "Default";
    case ConfigOrigin::Cached:
        return "Cached";
    case ConfigOrigin::Remote:
        return "Remote";
    }
    return "Default";
}

RemoteConfigClient::RemoteConfigClient(RemoteConfigSettings settings)
    : settings_(std::move(settings)) {}

void RemoteConfigClient::subscribeFetchCompleted(std::function<void(const ConfigResponse&)> h) {
    MainThread::check("RemoteConfigClient.subscribeFetchCompleted");
    handlers_.push_back(std::move(h));
}

void RemoteConfigClient::fetch(const ConfigAttributes& userAttributes,
                               const ConfigAttributes& appAttributes) {
    MainThread::check("RemoteConfigClient.fetch");
    Log::info("remote config: fetch (user " + attributes(userAttributes) + ", app " +
              attributes(appAttributes) + ")");
    // The latency is the same for every fetch, so due times stay ascending while the clock does
    // not run back, which update() relies on. A fetch at 10.0 with latency 0.5 is due at 10.5.
    pending_.push_back(now_ + settings_.latency);
}

float RemoteConfigClient::getFloat(std::string_view key, float def) const {
    auto it = numbers_.find(key);
    return it == numbers_.end() ? def : it->second;
}

ConfigResponse RemoteConfigClient::answer() {
    const auto cacheFile = settings_.dataDir / "remote-config-cache.json";
    if (settings_.serviceReachable) {
        const auto override = settings_.dataDir / "remote-config.json";
        std::optional<Values> values = readValues(override);
        if (!values) values = readValues(settings_.assetsDir / "config" / "remote-config.json");
        if (values) {
            // The values are taken before the cache is written, so a failed write is logged but
            // the answer still counts as Remote.
            numbers_ = std::move(values->numbers);
            document_ = std::move(values->document);
            std::error_code ec;
            std::filesystem::create_directories(settings_.dataDir, ec);
            std::ofstream out(cacheFile, std::ios::trunc);
            out << document_ << '\n';
            if (!out) Log::error("remote config: cannot write the cache " + cacheFile.string());
            return {ConfigOrigin::Remote, ConfigRequestStatus::Success};
        }
    }
    if (auto cached = readValues(cacheFile)) {
        numbers_ = std::move(cached->numbers);
        document_ = std::move(cached->document);
        return {ConfigOrigin::Cached, ConfigRequestStatus::Failed};
    }
    // Values of an earlier answer are dropped, so getFloat() falls back to its default.
    numbers_.clear();
    document_ = "{}";
    return {ConfigOrigin::Default, ConfigRequestStatus::Failed};
}

void RemoteConfigClient::pollInput(World& world) {
    now_ = world.time().unscaledTime;
}

void RemoteConfigClient::update(World& world) {
    now_ = world.time().unscaledTime;
    size_t ready = 0;
    while (ready < pending_.size() && pending_[ready] <= now_) ++ready;
    if (ready == 0) return;
    // Due entries are removed before any handler runs. A handler that calls fetch() appends to
    // pending_ and is answered by a later update(), even with zero latency.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(ready));
    for (size_t i = 0; i < ready; ++i) {
        const ConfigResponse r = answer();
        Log::info("remote config: answer from " + std::string(configOriginName(r.origin)));
        // The copy is taken anew for each answer, so a handler added during one answer hears the
        // next, even within this update().
        auto handlers = handlers_; // a handler may subscribe another
        for (auto& h : handlers) {
            try {
                h(r);
            } catch (const std::exception& e) {
                Log::error(std::string("remote config handler: ") + e.what());
            }
        }
    }
}

} // namespace fl
