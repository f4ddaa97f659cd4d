#include "platform/adnetworks/AdNetworkConfig.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace fl {
namespace {
using nlohmann::json;

constexpr std::array kUnitKeys = {"fill",           "error",      "errorCode",   "silentFailure",
                                  "latency",        "closeAfter", "showError",   "showErrorCode",
                                  "paid",           "reward",     "rewardAfter", "placement",
                                  "clickCloseAfter"};
constexpr std::array kMainFormats = {"app-open", "interstitial", "rewarded",
                                     "rewarded-interstitial", "banner"};
constexpr std::array kSecondFormats = {"interstitial", "rewarded-video", "banner"};

// Keys starting with "_" are notes for people and are skipped.
bool isNote(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

template <size_t N> bool known(const std::array<const char*, N>& keys, const std::string& key) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

template <size_t N> std::string list(const std::array<const char*, N>& keys) {
    std::string out;
    for (const char* k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
    return out;
}

// Reads the fields of one unit object into `b`. With `report`, every mistake is logged.
class UnitReader {
  public:
    UnitReader(const json& obj, std::string where, bool report)
        : obj_(obj), where_(std::move(where)), report_(report) {}

    void into(UnitBehaviour& b) {
        if (!obj_.is_object()) {
            bad("", "an object of unit settings");
            return;
        }
        if (const json* v = at("fill")) {
            if (v->is_boolean())
                b.fill = v->get<bool>() ? 1 : 0;
            else if (v->is_number())
                b.fill = std::clamp(v->get<double>(), 0.0, 1.0);
            else
                bad("fill", "a number from 0 to 1, or true/false");
        }
        text("error", b.loadError.message);
        integer("errorCode", b.loadError.code);
        boolean("silentFailure", b.silentFailure);
        seconds("latency", b.latency);
        seconds("closeAfter", b.closeAfter);
        if (const json* v = at("showError")) {
            if (v->is_null())
                b.showError.reset();
            else if (v->is_string())
                b.showError = AdError{b.showError ? b.showError->code : 0, v->get<std::string>()};
            else
                bad("showError", "a message, or null");
        }
        if (b.showError) integer("showErrorCode", b.showError->code);
        if (const json* v = at("paid")) {
            if (v->is_null()) {
                b.paid.reset();
            } else if (v->is_object()) {
                AdValue value = b.paid.value_or(AdValue{"USD", 0, AdValuePrecision::Estimated});
                if (auto c = v->find("currency"); c != v->end() && c->is_string())
                    value.currencyCode = c->get<std::string>();
                if (auto m = v->find("micros"); m != v->end() && m->is_number_integer())
                    value.valueMicros = m->get<int64_t>();
                if (auto p = v->find("precision"); p != v->end() && p->is_string()) {
                    const std::string s = p->get<std::string>();
                    if (s == "unknown")
                        value.precision = AdValuePrecision::Unknown;
                    else if (s == "estimated")
                        value.precision = AdValuePrecision::Estimated;
                    else if (s == "publisherProvided")
                        value.precision = AdValuePrecision::PublisherProvided;
                    else if (s == "precise")
                        value.precision = AdValuePrecision::Precise;
                    else
                        bad("paid.precision", "unknown, estimated, publisherProvided or precise");
                }
                b.paid = value;
            } else {
                bad("paid", "{\"currency\": \"USD\", \"micros\": 1200} or null");
            }
        }
        if (const json* v = at("reward")) {
            if (v->is_object()) {
                if (auto t = v->find("type"); t != v->end() && t->is_string())
                    b.reward.type = t->get<std::string>();
                if (auto a = v->find("amount"); a != v->end() && a->is_number())
                    b.reward.amount = a->get<double>();
            } else {
                bad("reward", "{\"type\": \"coins\", \"amount\": 1}");
            }
        }
        if (const json* v = at("rewardAfter")) {
            if (v->is_null())
                b.rewardAfter.reset();
            else if (v->is_number() && v->get<double>() >= 0)
                b.rewardAfter = v->get<double>();
            else
                bad("rewardAfter", "seconds (0 or more), or null for \"at the close\"");
        }
        text("placement", b.placement);
        seconds("clickCloseAfter", b.clickCloseAfter);
        if (report_)
            for (auto& [key, value] : obj_.items())
                if (!isNote(key) && !known(kUnitKeys, key))
                    Log::error(where_ + ": unknown setting \"" + key +
                               "\" (known: " + list(kUnitKeys) + ")");
    }

  private:
    const json* at(const char* key) const {
        auto it = obj_.find(key);
        return it == obj_.end() ? nullptr : &*it;
    }
    void bad(const std::string& key, const char* expected) const {
        if (report_)
            Log::error(where_ + (key.empty() ? "" : "." + key) + ": expected " + expected +
                       "; the default is kept");
    }
    void text(const char* key, std::string& out) const {
        if (const json* v = at(key)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                bad(key, "a text");
        }
    }
    void integer(const char* key, int& out) const {
        if (const json* v = at(key)) {
            if (v->is_number_integer())
                out = v->get<int>();
            else
                bad(key, "a whole number");
        }
    }
    void boolean(const char* key, bool& out) const {
        if (const json* v = at(key)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                bad(key, "true or false");
        }
    }
    void seconds(const char* key, double& out) const {
        if (const json* v = at(key)) {
            if (v->is_number() && v->get<double>() >= 0)
                out = v->get<double>();
            else
                bad(key, "seconds (0 or more)");
        }
    }

    const json& obj_;
    std::string where_;
    bool report_;
};

const json& child(const json& obj, std::string_view key) {
    static const json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(key);
    return it == obj.end() ? none : *it;
}

bool readJson(const std::filesystem::path& file, json& out) {
    std::ifstream in(file);
    if (!in) return false;
    try {
        out = json::parse(in);
        return true;
    } catch (const std::exception& e) {
        Log::error("adnetworks: cannot read " + file.string() + ": " + e.what() +
                   "; its settings are ignored");
        return false;
    }
}
} // namespace

AdNetworkConfig::AdNetworkConfig() : doc_(json::object()) {}

AdNetworkConfig AdNetworkConfig::fromJson(const json& doc, std::string_view origin) {
    AdNetworkConfig c;
    if (doc.is_object()) {
        c.doc_ = doc;
    } else {
        Log::error(std::string(origin.empty() ? "adnetworks" : origin) +
                   ": expected an object with \"main\" and \"second\"; defaults are used");
    }
    c.check(origin.empty() ? "adnetworks" : origin);
    return c;
}

AdNetworkConfig AdNetworkConfig::load(const std::filesystem::path& assetsDir,
                                      const std::filesystem::path& dataDir) {
    const auto assetFile = assetsDir / "config" / "adnetworks.json";
    const auto dataFile = dataDir / "adnetworks.json";
    json doc = json::object();
    json patch;
    std::string origin = assetFile.string();
    readJson(assetFile, doc);
    if (!doc.is_object()) doc = json::object();
    if (!dataDir.empty() && readJson(dataFile, patch)) {
        doc.merge_patch(patch);
        origin += " + " + dataFile.string();
    }
    return fromJson(doc, origin);
}

void AdNetworkConfig::check(std::string_view origin) const {
    const std::string o(origin);
    for (auto& [net, section] : doc_.items()) {
        if (isNote(net)) continue;
        const bool main = net == "main";
        if (!main && net != "second") {
            Log::error(o + ": unknown network \"" + net + "\" (known: main, second)");
            continue;
        }
        if (!section.is_object()) {
            Log::error(o + ": " + net + ": expected an object");
            continue;
        }
        for (auto& [key, value] : section.items()) {
            const std::string where = o + ": " + net + "." + key;
            if (isNote(key)) continue;
            if (key == "initLatency") {
                if (!value.is_number() || value.get<double>() < 0)
                    Log::error(where + ": expected seconds (0 or more)");
            } else if (main && key == "inspectorError") {
                if (!value.is_null() && !value.is_string())
                    Log::error(where + ": expected a message, or null");
            } else if (!main && key == "pluginVersion") {
                if (!value.is_string()) Log::error(where + ": expected a text");
            } else if (key == "units" || key == "formats") {
                if (!value.is_object()) {
                    Log::error(where + ": expected an object");
                    continue;
                }
                for (auto& [name, unit] : value.items()) {
                    if (isNote(name)) continue;
                    if (key == "formats" &&
                        !(main ? known(kMainFormats, name) : known(kSecondFormats, name)))
                        Log::error(where + ": unknown format \"" + name + "\" (known: " +
                                   (main ? list(kMainFormats) : list(kSecondFormats)) + ")");
                    UnitBehaviour scratch;
                    UnitReader(unit, where + "." + name, true).into(scratch);
                }
            } else {
                Log::error(where + ": unknown setting");
            }
        }
    }
}

UnitBehaviour AdNetworkConfig::unit(std::string_view network, std::string_view format,
                                    std::string_view unitId) const {
    UnitBehaviour b;
    const json& section = child(doc_, network);
    const json& units = child(section, "units");
    for (const json* layer :
         {&child(units, "*"), &child(child(section, "formats"), format), &child(units, unitId)})
        if (layer->is_object()) UnitReader(*layer, "", false).into(b);
    return b;
}

double AdNetworkConfig::initLatency(std::string_view network) const {
    const json& v = child(child(doc_, network), "initLatency");
    return v.is_number() && v.get<double>() >= 0 ? v.get<double>() : 0.2;
}

std::optional<AdError> AdNetworkConfig::inspectorError() const {
    const json& v = child(child(doc_, "main"), "inspectorError");
    if (v.is_string()) return AdError{0, v.get<std::string>()};
    return std::nullopt;
}

std::string AdNetworkConfig::pluginVersion() const {
    const json& v = child(child(doc_, "second"), "pluginVersion");
    return v.is_string() ? v.get<std::string>() : "7.5.1-sandbox";
}

} // namespace fl
