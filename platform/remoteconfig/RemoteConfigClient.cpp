#include "platform/remoteconfig/RemoteConfigClient.h"

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"

#include <exception>
#include <fstream>
#include <optional>
#include <system_error>

namespace fl {
namespace {
using nlohmann::json;

// The file's object of values; nothing when it is missing, unreadable or not an object.
std::optional<json> readValues(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    try {
        json j = json::parse(in);
        if (j.is_object()) return j;
        Log::error("remote config: " + file.string() + " is not an object of values; ignored");
    } catch (const std::exception& e) {
        Log::error("remote config: cannot read " + file.string() + ": " + e.what() + "; ignored");
    }
    return std::nullopt;
}

std::string attributes(const json& j) {
    return j.is_null() ? "{}" : j.dump();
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

void RemoteConfigClient::fetch(const json& userAttributes, const json& appAttributes) {
    MainThread::check("RemoteConfigClient.fetch");
    Log::info("remote config: fetch (user " + attributes(userAttributes) + ", app " +
              attributes(appAttributes) + ")");
    pending_.push_back(now_ + settings_.latency);
}

float RemoteConfigClient::getFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number()) return def;
    return it->get<float>();
}

ConfigResponse RemoteConfigClient::answer() {
    const auto cacheFile = settings_.dataDir / "remote-config-cache.json";
    if (settings_.serviceReachable) {
        const auto override = settings_.dataDir / "remote-config.json";
        const auto service = std::filesystem::exists(override)
                                 ? override
                                 : settings_.assetsDir / "config" / "remote-config.json";
        if (auto values = readValues(service)) {
            values_ = std::move(*values);
            std::error_code ec;
            std::filesystem::create_directories(settings_.dataDir, ec);
            std::ofstream out(cacheFile, std::ios::trunc);
            out << values_.dump(2) << '\n';
            if (!out) Log::error("remote config: cannot write the cache " + cacheFile.string());
            return {ConfigOrigin::Remote, ConfigRequestStatus::Success};
        }
    }
    if (auto cached = readValues(cacheFile)) {
        values_ = std::move(*cached);
        return {ConfigOrigin::Cached, ConfigRequestStatus::Failed};
    }
    values_ = json::object();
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
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(ready));
    for (size_t i = 0; i < ready; ++i) {
        const ConfigResponse r = answer();
        Log::info("remote config: answer from " + std::string(configOriginName(r.origin)));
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
