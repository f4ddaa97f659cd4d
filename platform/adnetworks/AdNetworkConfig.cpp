/*
 * Turns JSON settings for two ad networks into typed values. The text is parsed and checked into a
 * document that the config holds, and each lookup reads its answer from there. UnitReader serves
 * both jobs: with a problem list it validates one unit object, without one it quietly applies that
 * object to a result, so checking and reading follow the same rules. A file with any mistake is
 * refused whole, whereas fromText reports the mistakes and keeps the rest.
 */
#include "platform/adnetworks/AdNetworkConfig.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace fl {

struct AdNetworkConfig::Document {
    // Starts as an empty object, in which lookups find nothing and so give their defaults.
    nlohmann::json json = nlohmann::json::object();
};

namespace {
using nlohmann::json;
using Problems = std::vector<std::string>;

constexpr double kMaxSeconds = AdNetworkConfig::kMaxSeconds;
// The limit is written out by hand here and in the rewardAfter message, so both texts must change
// along with kMaxSeconds.
constexpr const char* kSecondsText = "seconds from 0 to 3600";

bool isSeconds(const json& v) {
    // Whole and fractional numbers both pass, the ends included; a quoted "2" or a boolean does
    // not.
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d >= 0 && d <= kMaxSeconds;
}

bool isInt32(const json& v) {
    // The unsigned case must come first, because is_number_integer is true for unsigned values
    // too: read as int64_t, 18446744073709551615 would turn into -1 and pass. A number written as
    // 3.0 is a float and is refused.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t{INT32_MAX};
    if (v.is_number_integer())
        return v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    return false;
}

// Serves only to report unknown settings; a key newly read in UnitReader::into must be added here
// too, or check would call it a mistake.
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

// Reads the fields of one unit object into `b`. With `problems`, every mistake is listed there
// as "PATH: expected ..."; a mistaken setting keeps the value `b` had.
class UnitReader {
  public:
    // Keeps a reference to `obj`, which must outlive the reader. A null `problems` makes it
    // silent.
    UnitReader(const json& obj, std::string where, Problems* problems)
        : obj_(obj), where_(std::move(where)), problems_(problems) {}

    // Changes only what the object mentions, so calling it for several objects with the same `b`
    // layers them, the later ones winning.
    void into(UnitBehaviour& b) {
        if (!obj_.is_object()) {
            bad("", "an object of unit settings");
            return;
        }
        if (const json* v = at("fill")) {
            // true means 1 and false means 0; a number is taken as it is.
            if (v->is_boolean())
                b.fill = v->get<bool>() ? 1 : 0;
            else if (v->is_number() && v->get<double>() >= 0 && v->get<double>() <= 1)
                b.fill = v->get<double>();
            else
                bad("fill", "a number from 0 to 1, or true/false");
        }
        text("error", b.loadError.message);
        integer("errorCode", b.loadError.code);
        boolean("silentFailure", b.silentFailure);
        seconds("latency", b.latency);
        seconds("closeAfter", b.closeAfter);
        if (const json* v = at("showError")) {
            // A null clears what an earlier layer set, whereas leaving the key out keeps it. A new
            // message keeps the code that was already there.
            if (v->is_null())
                b.showError.reset();
            else if (v->is_string())
                b.showError = AdError{b.showError ? b.showError->code : 0, v->get<std::string>()};
            else
                bad("showError", "a message, or null");
        }
        // Comes after showError because the code lives inside that optional. With a message from
        // an earlier layer, a unit may give the code alone; with no message at all the code is
        // passed over.
        if (b.showError) integer("showErrorCode", b.showError->code);
        if (const json* v = at("paid")) {
            if (v->is_null()) {
                b.paid.reset();
            } else if (v->is_object()) {
                // Starts from the value of the earlier layers, so an object may name just one
                // part: {"micros": 1200} with nothing before it gives 1200 micros, USD, estimated.
                AdValue value = b.paid.value_or(AdValue{"USD", 0, AdValuePrecision::Estimated});
                if (auto c = v->find("currency"); c != v->end() && c->is_string())
                    value.currencyCode = c->get<std::string>();
                if (auto m = v->find("micros"); m != v->end()) {
                    // The parser stores numbers without a minus sign as unsigned, so they need
                    // this upper bound before they are narrowed to int64_t.
                    if (m->is_number_unsigned() &&
                        m->get<uint64_t>() <= uint64_t{std::numeric_limits<int64_t>::max()})
                        value.valueMicros = m->get<int64_t>();
                    else if (m->is_number_integer() && !m->is_number_unsigned() &&
                             m->get<int64_t>() >= 0)
                        value.valueMicros = m->get<int64_t>();
                    else
                        bad("paid.micros", "a whole number of micros, 0 or more");
                }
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
                // Assigned even when one part was mistaken: the sound parts still count, and the
                // mistaken one keeps its earlier value.
                b.paid = value;
            } else {
                bad("paid", "{\"currency\": \"USD\", \"micros\": 1200} or null");
            }
        }
        if (const json* v = at("reward")) {
            // The reward is not optional, so unlike `paid` it cannot be cleared with null; null is
            // reported as a mistake.
            if (v->is_object()) {
                if (auto t = v->find("type"); t != v->end() && t->is_string())
                    b.reward.type = t->get<std::string>();
                if (auto a = v->find("amount"); a != v->end()) {
                    if (a->is_number() && std::isfinite(a->get<double>()) &&
                        a->get<double>() >= 0 && a->get<double>() <= 1e9)
                        b.reward.amount = a->get<double>();
                    else
                        bad("reward.amount", "a number from 0 to 1e9");
                }
            } else {
                bad("reward", "{\"type\": \"coins\", \"amount\": 1}");
            }
        }
        if (const json* v = at("rewardAfter")) {
            // Null leaves no time at all, which stands for a reward at the close.
            if (v->is_null())
                b.rewardAfter.reset();
            else if (isSeconds(*v))
                b.rewardAfter = v->get<double>();
            else
                bad("rewardAfter", "seconds from 0 to 3600, or null for \"at the close\"");
        }
        text("placement", b.placement);
        seconds("clickCloseAfter", b.clickCloseAfter);
        // Unknown keys matter only while checking; when layers are applied they have no effect.
        if (problems_)
            for (auto& [key, value] : obj_.items())
                if (!isNote(key) && !known(kUnitKeys, key))
                    problems_->push_back(where_ + ": unknown setting \"" + key +
                                         "\" (known: " + list(kUnitKeys) + ")");
    }

  private:
    // A key that holds null still gives a pointer, to that null; only a missing key gives nullptr.
    // The settings that null can clear depend on this difference.
    const json* at(const char* key) const {
        auto it = obj_.find(key);
        return it == obj_.end() ? nullptr : &*it;
    }
    void bad(const std::string& key, const char* expected) const {
        // With the path "main.units.*" and the key "latency" the line reads "main.units.*.latency:
        // expected seconds from 0 to 3600". An empty key blames the object itself.
        if (problems_)
            problems_->push_back(where_ + (key.empty() ? "" : "." + key) + ": expected " +
                                 expected);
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
            if (isInt32(*v))
                out = v->get<int>();
            else
                bad(key, "a whole number of 32 bits");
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
            if (isSeconds(*v))
                out = v->get<double>();
            else
                bad(key, kSecondsText);
        }
    }

    const json& obj_;
    std::string where_;
    Problems* problems_;
};

const json& child(const json& obj, std::string_view key) {
    // A missing step gives this shared null, which is not an object either, so calls can be nested
    // without a test between them. The result is a reference into `obj` or to this static and must
    // not outlive the document.
    static const json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(key);
    return it == obj.end() ? none : *it;
}

// Every mistake of a document, as "PATH: expected ...".
Problems check(const json& doc) {
    Problems out;
    if (!doc.is_object()) {
        out.push_back("(the whole file): expected an object with \"main\" and \"second\"");
        // Nothing inside can be checked without an object; the mistakes further down are collected
        // and the loop goes on.
        return out;
    }
    for (auto& [net, section] : doc.items()) {
        if (isNote(net)) continue;
        const bool main = net == "main";
        if (!main && net != "second") {
            out.push_back("unknown network \"" + net + "\" (known: main, second)");
            continue;
        }
        if (!section.is_object()) {
            out.push_back(net + ": expected an object");
            continue;
        }
        for (auto& [key, value] : section.items()) {
            const std::string where = net + "." + key;
            if (isNote(key)) continue;
            if (key == "initLatency") {
                if (!isSeconds(value)) out.push_back(where + ": expected " + kSecondsText);
            } else if (main && key == "inspectorError") {
                if (!value.is_null() && !value.is_string())
                    out.push_back(where + ": expected a message, or null");
            } else if (!main && key == "pluginVersion") {
                if (!value.is_string()) out.push_back(where + ": expected a text");
            } else if (key == "units" || key == "formats") {
                if (!value.is_object()) {
                    out.push_back(where + ": expected an object");
                    continue;
                }
                for (auto& [name, unit] : value.items()) {
                    if (isNote(name)) continue;
                    // An unknown format is reported, yet its settings are still checked below, so
                    // one pass lists the mistakes of both.
                    if (key == "formats" &&
                        !(main ? known(kMainFormats, name) : known(kSecondFormats, name)))
                        out.push_back(where + ": unknown format \"" + name + "\" (known: " +
                                      (main ? list(kMainFormats) : list(kSecondFormats)) + ")");
                    // Each unit is checked alone, against fresh defaults, and the result is thrown
                    // away; only the problems matter here.
                    UnitBehaviour scratch;
                    UnitReader(unit, where + "." + name, &out).into(scratch);
                }
            } else {
                out.push_back(where + ": unknown setting");
            }
        }
    }
    return out;
}

// The file's document when it exists and is sound; otherwise nothing, with one error naming the
// file, the JSON path and what happens instead.
std::optional<json> readFile(const std::filesystem::path& file, const json* base,
                             const char* instead) {
    std::error_code ec;
    // A missing file is normal and is not logged. With the error code, exists does not throw, and
    // a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    json doc;
    std::string error;
    if (!readJsonFile(file, doc, error)) {
        Log::error("adnetworks: cannot read " + file.string() + ": " + error + "; " + instead);
        return std::nullopt;
    }
    if (base) {
        // Merges into a copy, so the caller's document is untouched if the result is refused.
        json merged = *base;
        // In a merge patch, null deletes the key: "paid": null in the patching file removes the
        // shipped entry, and the lookup then uses whatever the other layers say. A patch that is
        // not an object replaces the whole document, which check then refuses.
        merged.merge_patch(doc);
        doc = std::move(merged);
    }
    const Problems problems = check(doc);
    if (!problems.empty()) {
        // One mistake is enough to refuse the file, so only the first is logged.
        Log::error("adnetworks: " + file.string() + ": " + problems.front() + "; " + instead);
        return std::nullopt;
    }
    return doc;
}
} // namespace

// `doc_` points to an empty document from the start, so the lookups need no null test.
AdNetworkConfig::AdNetworkConfig() : doc_(std::make_shared<Document>()) {}

AdNetworkConfig AdNetworkConfig::fromText(std::string_view jsonText, std::string_view origin) {
    const std::string o(origin.empty() ? "adnetworks" : origin);
    AdNetworkConfig c;
    auto doc = std::make_shared<Document>();
    std::string error;
    if (!parseJsonLimited(jsonText, doc->json, error)) {
        Log::error(o + ": cannot read: " + error + "; defaults are used");
        return c;
    }
    if (!doc->json.is_object()) {
        Log::error(o + ": expected an object with \"main\" and \"second\"; defaults are used");
        return c;
    }
    // The document is kept despite its mistakes, because the lookups test each value again and
    // skip those of the wrong kind.
    for (const std::string& p : check(doc->json))
        Log::error(o + ": " + p + "; the default is kept");
    c.doc_ = std::move(doc);
    return c;
}

AdNetworkConfig AdNetworkConfig::load(const std::filesystem::path& assetsDir,
                                      const std::filesystem::path& dataDir) {
    // The shipped file is read first, since the one in `dataDir` is merged over it. If the shipped
    // file is refused, the second one patches an empty object. An empty `dataDir` means no second
    // file.
    const auto assetFile = assetsDir / "config" / "adnetworks.json";
    AdNetworkConfig c;
    auto doc = std::make_shared<Document>();
    if (auto shipped = readFile(assetFile, nullptr, "the built-in defaults are used"))
        doc->json = std::move(*shipped);
    if (!dataDir.empty())
        if (auto patched =
                readFile(dataDir / "adnetworks.json", &doc->json, "the shipped settings are used"))
            doc->json = std::move(*patched);
    c.doc_ = std::move(doc);
    return c;
}

UnitBehaviour AdNetworkConfig::unit(std::string_view network, std::string_view format,
                                    std::string_view unitId) const {
    UnitBehaviour b;
    const json& section = child(doc_->json, network);
    const json& units = child(section, "units");
    // From general to particular: "*", then the format, then the unit itself. If "*" sets latency
    // 1, the format sets latency 2 and the unit sets only fill 0, the result has latency 2 and
    // fill 0. Layers that are absent come back as null and are skipped.
    for (const json* layer :
         {&child(units, "*"), &child(child(section, "formats"), format), &child(units, unitId)})
        if (layer->is_object()) UnitReader(*layer, "", nullptr).into(b);
    return b;
}

double AdNetworkConfig::initLatency(std::string_view network) const {
    const json& v = child(child(doc_->json, network), "initLatency");
    // Tested again here because a document from fromText may still hold a mistaken value.
    return isSeconds(v) ? v.get<double>() : 0.2;
}

std::optional<AdError> AdNetworkConfig::inspectorError() const {
    const json& v = child(child(doc_->json, "main"), "inspectorError");
    // The setting is only a message, so the code is 0; null and a missing key both mean no error.
    if (v.is_string()) return AdError{0, v.get<std::string>()};
    return std::nullopt;
}

std::string AdNetworkConfig::pluginVersion() const {
    const json& v = child(child(doc_->json, "second"), "pluginVersion");
    return v.is_string() ? v.get<std::string>() : "7.5.1-sandbox";
}

} // namespace fl
