/*
 * Turns the ad sandbox's JSON settings into lists of small setter functions and replays them to
 * build the behaviour of one unit. Reading goes from readNetworks through readLayers to
 * UnitReader, which checks each setting and appends a setter to the layer it belongs to. Mistakes
 * are collected as texts on the way, and the caller decides what they cost: fromText drops single
 * settings, readFile rejects the whole file. unit() starts from the built-in defaults and runs the
 * matching layers from general to specific, so the order of layers, and of setters within a layer,
 * decides the result.
 */
#include "platform/adnetworks/AdNetworkConfig.h"

#include "platform/core/DataReader.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace fl {

// Named, not anonymous: AdNetworkConfig::Document holds them.
namespace adconfig {
// One layer of a unit's settings (units["*"], formats[f], units[id]): what it changes, in a
// fixed order, so a layer's showErrorCode follows its showError.
using Layer = std::vector<std::function<void(UnitBehaviour&)>>;

// An empty optional means that the document did not say, which leaves the default to the
// accessors. std::less<> lets unit() look names up by string_view without building a string.
struct Network {
    std::optional<double> initLatency;
    std::optional<AdError> inspectorError;
    std::optional<std::string> pluginVersion;
    std::map<std::string, Layer, std::less<>> units, formats;
};
} // namespace adconfig

namespace {
using Json = JsonTree::Value;
using Problems = std::vector<std::string>;
using adconfig::Layer;
using adconfig::Network;

constexpr double kMaxSeconds = AdNetworkConfig::kMaxSeconds;
constexpr const char* kSeconds = "expected seconds from 0 to 3600";
constexpr const char* kInt32 = "expected a whole number of 32 bits";
constexpr const char* kText = "expected a text";

// Must list each key that UnitReader::read handles: a key that is read but missing here would be
// reported as unknown, and that alone makes readFile reject the file.
constexpr std::string_view kUnitKeys[] = {
    "fill",        "error",     "errorCode",      "silentFailure", "latency",
    "closeAfter",  "showError", "showErrorCode",  "paid",          "reward",
    "rewardAfter", "placement", "clickCloseAfter"};
constexpr std::string_view kMainFormats[] = {"app-open", "interstitial", "rewarded",
                                             "rewarded-interstitial", "banner"};
constexpr std::string_view kSecondFormats[] = {"interstitial", "rewarded-video", "banner"};

// Reads one unit object into the layer; a mistaken setting is left out of it (and said).
class UnitReader {
  public:
    // Keeps references to the reader, the path and the layer, so it must not outlive them.
    // readLayers uses it as a temporary within one statement, which also keeps the temporary path
    // p / name alive long enough.
    UnitReader(const DataReader& r, const Json& obj, const DataPath& p, Layer& out)
        : r_(r), obj_(obj), p_(p), out_(out) {}

    // Each setting is handled on its own: a wrong one adds a problem and no setter, so the value
    // from an earlier layer or the default shows through, and reading goes on to the next.
    void read() {
        if (!obj_.isObject()) {
            r_.fault(p_, "expected an object of unit settings");
            return;
        }
        if (const Json v = obj_.find("fill"); v.present()) {
            double fill = 0;
            // true stands for 1 and false for 0, so "fill": false makes each load of the unit fail
            // to fill, just as 0 does.
            if (v.isBool())
                set([f = v.boolean() ? 1.0 : 0.0](UnitBehaviour& b) { b.fill = f; });
            else if (DataReader::toNumber(v, fill, 0, 1))
                set([fill](UnitBehaviour& b) { b.fill = fill; });
            else
                r_.fault(p_ / "fill", "expected a number from 0 to 1, or true/false");
        }
        text("error", [](UnitBehaviour& b) -> std::string& { return b.loadError.message; });
        integer("errorCode", [](UnitBehaviour& b, int v) { b.loadError.code = v; });
        if (bool v = false;
            obj_.find("silentFailure").present() && r_.boolean(obj_, p_, "silentFailure", v))
            set([v](UnitBehaviour& b) { b.silentFailure = v; });
        seconds("latency", [](UnitBehaviour& b) -> double& { return b.latency; });
        seconds("closeAfter", [](UnitBehaviour& b) -> double& { return b.closeAfter; });
        if (const Json v = obj_.find("showError"); v.present()) {
            // null is a real setting here: it removes a showError that an earlier layer set,
            // whereas leaving the key out keeps it.
            if (v.isNull())
                set([](UnitBehaviour& b) { b.showError.reset(); });
            else if (v.isString())
                set([m = std::string(v.string())](UnitBehaviour& b) {
                    // Only the message is replaced; a code from an earlier layer stays. If
                    // units["*"] sets message "a" with code 7 and the format's layer sets only
                    // "b", the result is "b" with code 7. With no earlier error the code starts at
                    // 0.
                    b.showError = AdError{b.showError ? b.showError->code : 0, m};
                });
            else
                r_.fault(p_ / "showError", "expected a message, or null");
        }
        // Must be read after showError, because the setter changes an existing error and does not
        // create one. A layer with only showErrorCode therefore has no effect unless it or an
        // earlier layer has set a message.
        integer("showErrorCode", [](UnitBehaviour& b, int v) {
            if (b.showError) b.showError->code = v;
        });
        paid();
        reward();
        if (const Json v = obj_.find("rewardAfter"); v.present()) {
            double d = 0;
            // null and 0 differ: null resets the field to "reward at the close", while 0 is a set
            // value, a reward due after 0 seconds on screen.
            if (v.isNull())
                set([](UnitBehaviour& b) { b.rewardAfter.reset(); });
            else if (DataReader::toNumber(v, d, 0, kMaxSeconds))
                set([d](UnitBehaviour& b) { b.rewardAfter = d; });
            else
                r_.fault(p_ / "rewardAfter",
                         "expected seconds from 0 to 3600, or null for \"at the close\"");
        }
        text("placement", [](UnitBehaviour& b) -> std::string& { return b.placement; });
        seconds("clickCloseAfter", [](UnitBehaviour& b) -> double& { return b.clickCloseAfter; });
        r_.note(obj_, p_);
        // Unknown keys are looked for last, so a misspelt setting is reported after the mistakes
        // in the known ones. Notes are left out, as they are allowed at any level.
        for (size_t i = 0; i < obj_.size(); ++i)
            if (!DataReader::isNote(obj_.key(i))) r_.known(obj_.key(i), p_, kUnitKeys, "setting");
    }

  private:
    // Setters run later in the order they are appended here, so the order of the calls in read()
    // is part of the result.
    template <class F> void set(F f) { out_.emplace_back(std::move(f)); }
    // field is a function that returns a reference to the member to write. The text is captured by
    // value, because the setter runs long after this reader and the parsed tree are gone.
    template <class Field> void text(const char* key, Field field) {
        std::string v;
        if (obj_.find(key).present() && r_.text(obj_, p_, key, v, kText))
            set([v, field](UnitBehaviour& b) { field(b) = v; });
    }
    // Takes a function that does the assignment itself, unlike text() and seconds(), because
    // showErrorCode has to test for an error before it writes.
    template <class Apply> void integer(const char* key, Apply apply) {
        int v = 0;
        if (obj_.find(key).present() && r_.integer(obj_, p_, key, v, kInt32))
            set([v, apply](UnitBehaviour& b) { apply(b, v); });
    }
    template <class Field> void seconds(const char* key, Field field) {
        double v = 0;
        if (obj_.find(key).present() && r_.number(obj_, p_, key, v, 0, kMaxSeconds, kSeconds))
            set([v, field](UnitBehaviour& b) { field(b) = v; });
    }
    // Reads the three parts separately, so a layer may change just one of them. A wrong part is
    // reported and left unset while the others still apply; null switches the paid event off
    // again.
    void paid() {
        const Json v = obj_.find("paid");
        if (!v.present()) return;
        const DataPath p = p_ / "paid";
        if (v.isNull()) {
            set([](UnitBehaviour& b) { b.paid.reset(); });
            return;
        }
        if (!v.isObject()) {
            r_.fault(p, "expected {\"currency\": \"USD\", \"micros\": 1200} or null");
            return;
        }
        r_.keys(v, p, {"currency", "micros", "precision"});
        std::optional<std::string> currency;
        if (std::string c; v.find("currency").present() && r_.text(v, p, "currency", c, kText))
            currency = c;
        std::optional<int64_t> micros;
        if (const Json m = v.find("micros"); m.present()) {
            int64_t i = 0;
            if (m.integer(i) && i >= 0)
                micros = i;
            else
                r_.fault(p / "micros", "expected a whole number of micros, 0 or more");
        }
        std::optional<AdValuePrecision> precision;
        if (const Json k = v.find("precision"); k.present()) {
            const std::string_view s = k.string();
            if (s == "unknown")
                precision = AdValuePrecision::Unknown;
            else if (s == "estimated")
                precision = AdValuePrecision::Estimated;
            else if (s == "publisherProvided")
                precision = AdValuePrecision::PublisherProvided;
            else if (s == "precise")
                precision = AdValuePrecision::Precise;
            else
                r_.fault(p / "precision",
                         "expected unknown, estimated, publisherProvided or precise");
        }
        set([currency, micros, precision](UnitBehaviour& b) {
            // Starts from the value of earlier layers, or from USD, 0 micros and Estimated. If
            // units["*"] gives EUR and 1200 and the unit's own layer gives only micros 500, the
            // result is EUR, 500, Estimated. An empty object also counts: it turns the paid event
            // on with 0 micros.
            AdValue value = b.paid.value_or(AdValue{"USD", 0, AdValuePrecision::Estimated});
            if (currency) value.currencyCode = *currency;
            if (micros) value.valueMicros = *micros;
            if (precision) value.precision = *precision;
            b.paid = value;
        });
    }
    // Type and amount merge over the earlier layers in the same way. Unlike paid, null is a
    // mistake here, because the reward field is not optional and has no "off" state.
    void reward() {
        const Json v = obj_.find("reward");
        if (!v.present()) return;
        const DataPath p = p_ / "reward";
        if (!v.isObject()) {
            r_.fault(p, "expected {\"type\": \"coins\", \"amount\": 1}");
            return;
        }
        r_.keys(v, p, {"type", "amount"});
        std::optional<std::string> type;
        if (std::string t; v.find("type").present() && r_.text(v, p, "type", t, kText)) type = t;
        std::optional<double> amount;
        if (double a = 0; v.find("amount").present() &&
                          r_.number(v, p, "amount", a, 0, 1e9, "expected a number from 0 to 1e9"))
            amount = a;
        set([type, amount](UnitBehaviour& b) {
            if (type) b.reward.type = *type;
            if (amount) b.reward.amount = *amount;
        });
    }

    // The reader, path and layer are borrowed. What must last longer than the tree goes into the
    // setters as copies, which is why read() makes a std::string of a message before capturing it.
    const DataReader& r_;
    const Json obj_;
    const DataPath& p_;
    Layer& out_;
};

// A map of unit layers by name (units by id, formats by format), "note" aside.
void readLayers(const DataReader& r, const Json& map, const DataPath& p,
                std::map<std::string, Layer, std::less<>>& out, const DataReader::Names* formats) {
    if (!map.isObject()) {
        r.fault(p, "expected an object");
        return;
    }
    r.note(map, p);
    for (size_t i = 0; i < map.size(); ++i) {
        const std::string_view name = map.key(i);
        if (DataReader::isNote(name)) continue;
        // formats is null for units, whose ids are free text. An unknown format is reported but
        // still read, so the mistakes inside it are listed as well.
        if (formats) r.known(name, p, *formats, "format");
        // operator[] creates the layer if it is new. References into a std::map stay valid when
        // other entries are added, so the reader can write to it directly.
        UnitReader(r, map[i], p / name, out[std::string(name)]).read();
    }
}

// The settings of a document; with a listing reader, every mistake is listed and left out.
void readNetworks(const DataReader& r, const Json& doc, Network& main, Network& second) {
    const DataPath root{};
    if (!doc.isObject()) {
        r.fault(root, "(the whole file): expected an object with \"main\" and \"second\"");
        return;
    }
    r.note(doc, root);
    for (size_t i = 0; i < doc.size(); ++i) {
        const std::string_view net = doc.key(i);
        // The note test comes first, so that a "note" is not reported as an unknown network. An
        // unknown network is skipped whole, without looking at its contents.
        if (DataReader::isNote(net) || !r.known(net, root, {"main", "second"}, "network")) continue;
        const bool isMain = net == "main";
        Network& n = isMain ? main : second;
        const Json section = doc[i];
        const DataPath p = root / net;
        if (!section.isObject()) {
            r.fault(p, "expected an object");
            continue;
        }
        if (isMain)
            r.keys(section, p, {"initLatency", "inspectorError", "units", "formats"});
        else
            r.keys(section, p, {"initLatency", "pluginVersion", "units", "formats"});
        if (double d = 0; section.find("initLatency").present() &&
                          r.number(section, p, "initLatency", d, 0, kMaxSeconds, kSeconds))
            n.initLatency = d;
        // Stored for the main network only; in the second one the key is outside the list checked
        // above. null is accepted and leaves the inspector without an error.
        if (const Json v = section.find("inspectorError"); isMain && v.present()) {
            if (v.isString())
                n.inspectorError = AdError{0, std::string(v.string())};
            else if (!v.isNull())
                r.fault(p / "inspectorError", "expected a message, or null");
        }
        if (std::string v; !isMain && section.find("pluginVersion").present() &&
                           r.text(section, p, "pluginVersion", v, kText))
            n.pluginVersion = v;
        if (const Json units = section.find("units"); units.present())
            readLayers(r, units, p / "units", n.units, nullptr);
        if (const Json formats = section.find("formats"); formats.present()) {
            // Each network has its own format names: "rewarded" belongs to main and
            // "rewarded-video" to second, so using one in the other's section is a mistake.
            const DataReader::Names known =
                isMain ? DataReader::Names(kMainFormats) : DataReader::Names(kSecondFormats);
            readLayers(r, formats, p / "formats", n.formats, &known);
        }
    }
}

} // namespace

// Both networks always exist, empty if the document has no section for them. of() gives any other
// name a shared empty Network, so the accessors return defaults for it instead of failing. Every
// branch yields an existing object, so the returned reference does not dangle.
struct AdNetworkConfig::Document {
    adconfig::Network main, second;
    const adconfig::Network& of(std::string_view network) const {
        static const adconfig::Network none;
        return network == "main" ? main : network == "second" ? second : none;
    }
};

namespace {

// Reads a parsed document: its settings, and in `problems` every mistake.
std::shared_ptr<AdNetworkConfig::Document> readDocument(const JsonTree& tree, Problems& problems) {
    auto doc = std::make_shared<AdNetworkConfig::Document>();
    readNetworks(DataReader(problems), tree.root(), doc->main, doc->second);
    return doc;
}

struct Checked {
    nlohmann::json json; // what a data-folder file is merged over
    std::shared_ptr<AdNetworkConfig::Document> doc;
};

// The file's settings when it exists and is sound; otherwise nothing, with one error naming the
// file, the JSON path and what happens instead.
std::optional<Checked> readFile(const std::filesystem::path& file, const nlohmann::json* base,
                                const char* instead) {
    // With the error code, exists() returns false instead of throwing when the path cannot be
    // examined, so such a file is treated as missing and nothing is logged.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    Checked out;
    std::string error;
    if (!readJsonFile(file, out.json, error)) {
        Log::error("adnetworks: cannot read " + file.string() + ": " + error + "; " + instead);
        return std::nullopt;
    }
    // By the merge patch rules, a null in the patch deletes the key from the base, so the reader
    // sees it as absent and not as null. If the shipped file gives a unit latency 2 and the patch
    // says null, the unit falls back to its earlier layers or to the default 0.5. Objects merge
    // key by key; arrays and plain values are replaced.
    if (base) {
        nlohmann::json merged = *base;
        merged.merge_patch(out.json);
        out.json = std::move(merged);
    }
    // The merged document as the reader takes it; it was read once already, so this holds.
    auto tree = JsonTree::parse(out.json.dump(), error);
    if (!tree) {
        Log::error("adnetworks: cannot read " + file.string() + ": " + error + "; " + instead);
        return std::nullopt;
    }
    Problems problems;
    out.doc = readDocument(*tree, problems);
    // A single mistake rejects the file, and only the first is logged. The problems are those of
    // the merged document, so the path in the message refers to that.
    if (!problems.empty()) {
        Log::error("adnetworks: " + file.string() + ": " + problems.front() + "; " + instead);
        return std::nullopt;
    }
    return out;
}

} // namespace

// Starts with an empty document rather than a null pointer, so the accessors can use doc_ without
// a test. Copies of a config share one document, which is const through doc_ and so cannot change
// under them.
AdNetworkConfig::AdNetworkConfig() : doc_(std::make_shared<Document>()) {}

AdNetworkConfig AdNetworkConfig::fromText(std::string_view jsonText, std::string_view origin) {
    const std::string o(origin.empty() ? "adnetworks" : origin);
    AdNetworkConfig c;
    std::string error;
    auto tree = JsonTree::parse(jsonText, error, kJsonMaxDepth);
    if (!tree) {
        Log::error(o + ": cannot read: " + error + "; defaults are used");
        return c;
    }
    // Tested here as well as in readNetworks, because the outcome differs: no setting at all can
    // be used, so the message says that the defaults are used and not that one default is kept.
    if (!tree->root().isObject()) {
        Log::error(o + ": expected an object with \"main\" and \"second\"; defaults are used");
        return c;
    }
    Problems problems;
    c.doc_ = readDocument(*tree, problems);
    // Unlike readFile, this logs every problem and keeps the document, since the reader has
    // already left the mistaken settings out.
    for (const std::string& p : problems) Log::error(o + ": " + p + "; the default is kept");
    return c;
}

AdNetworkConfig AdNetworkConfig::load(const std::filesystem::path& assetsDir,
                                      const std::filesystem::path& dataDir) {
    const auto assetFile = assetsDir / "config" / "adnetworks.json";
    AdNetworkConfig c;
    // An empty object serves as the base if the shipped file is missing or rejected, so the
    // data-folder file can still be applied, then over the built-in defaults alone.
    nlohmann::json shipped = nlohmann::json::object();
    if (auto file = readFile(assetFile, nullptr, "the built-in defaults are used")) {
        shipped = std::move(file->json);
        c.doc_ = std::move(file->doc);
    }
    // An empty folder means no overrides. Without this test the joined path would be just
    // "adnetworks.json", looked up in the current directory.
    if (!dataDir.empty())
        if (auto patched =
                readFile(dataDir / "adnetworks.json", &shipped, "the shipped settings are used"))
            c.doc_ = std::move(patched->doc);
    return c;
}

// Applies up to three layers to a fresh UnitBehaviour; a name without a layer is skipped. With
// units["*"] at latency 1, formats["banner"] at latency 2 and units["b1"] at closeAfter 3, the
// banner "b1" gets latency 2 and closeAfter 3, and the defaults for the rest.
UnitBehaviour AdNetworkConfig::unit(std::string_view network, std::string_view format,
                                    std::string_view unitId) const {
    UnitBehaviour b;
    const Network& n = doc_->of(network);
    const std::pair<const std::map<std::string, Layer, std::less<>>*, std::string_view> order[] = {
        {&n.units, "*"}, {&n.formats, format}, {&n.units, unitId}};
    for (const auto& [layers, name] : order)
        if (auto it = layers->find(name); it != layers->end())
            for (const auto& apply : it->second) apply(b);
    return b;
}

double AdNetworkConfig::initLatency(std::string_view network) const {
    // 0.2 seconds applies if the section names no latency and also for an unknown network; a
    // configured 0 is kept, because value_or looks only at whether a value is set.
    return doc_->of(network).initLatency.value_or(0.2);
}

std::optional<AdError> AdNetworkConfig::inspectorError() const {
    return doc_->main.inspectorError;
}

std::string AdNetworkConfig::pluginVersion() const {
    return doc_->second.pluginVersion.value_or("7.5.1-sandbox");
}

} // namespace fl
