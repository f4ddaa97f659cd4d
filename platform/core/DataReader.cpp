/*
 * Checks parsed JSON against what the caller expects and reports mismatches together with the path
 * to the value. Problems go through fault(), which either throws at once or, when the reader has a
 * problem list, records the message and returns false so that reading can go on and gather more.
 * The static conversions report nothing themselves and only return false; the keyed readers built
 * on them add the path and the expected wording.
 */
#include "platform/core/DataReader.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace fl {
namespace {

std::string joined(DataReader::Names names, bool notes) {
    std::string s;
    for (auto n : names) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    if (notes) s += std::string(s.empty() ? "" : ", ") + std::string(DataReader::kNote);
    return s;
}

// Other formats skip "_"-prefixed keys as comments; here they would only be a silent typo.
std::string commentHint(std::string_view key) {
    if (key.empty() || key[0] != '_') return {};
    return "; a comment is written \"" + std::string(DataReader::kNote) + "\": \"...\"";
}

} // namespace

// Builds the text from the root down. With the file "a.json", key "x" below it gives "a.json: x",
// then key "y" gives "a.json: x.y" and index 2 gives "a.json: x.y[2]". The colon appears only
// directly below a root that has a file name; deeper keys get a dot.
std::string DataPath::str() const {
    std::string s = up ? up->str() : std::string(file);
    if (index >= 0) {
        s += "[" + std::to_string(index) + "]";
    } else if (!key.empty()) {
        if (!s.empty()) s += (up && !up->up && !up->file.empty()) ? ": " : ".";
        s += key;
    }
    return s;
}

void DataReader::refuse(const DataPath& p, std::string what) {
    throw Refused{p.str(), std::move(what)};
}

// Returns false whenever it returns, so callers can pass its result straight on. Without a problem
// list it throws Refused instead.
bool DataReader::fault(const DataPath& p, std::string what) const {
    if (!problems_) refuse(p, std::move(what));
    const std::string path = p.str();
    problems_->push_back(path.empty() ? std::move(what) : path + ": " + what);
    return false;
}

// Goes through the entries by position, because a lookup by key could not show that a key occurs
// twice. Unknown keys skip the duplicate check.
bool DataReader::keys(const Json& obj, const DataPath& p, Names allowed, bool notes) const {
    bool ok = true;
    for (size_t i = 0; i < obj.size(); ++i) {
        const std::string_view k = obj.key(i);
        const bool allowedKey =
            (notes && isNote(k)) || std::find(allowed.begin(), allowed.end(), k) != allowed.end();
        if (!allowedKey) {
            ok = fault(p / k,
                       "unknown key (allowed: " + joined(allowed, notes) + ")" + commentHint(k));
            continue;
        }
        // Compares with earlier entries only, so the first occurrence passes and each repeat is
        // reported once.
        for (size_t j = 0; j < i; ++j)
            if (obj.key(j) == k) {
                ok = fault(p / k, "given twice");
                break;
            }
    }
    if (notes && !note(obj, p)) ok = false;
    return ok;
}

bool DataReader::note(const Json& obj, const DataPath& p) const {
    // A missing note is fine; only one that is present and not a string is a fault.
    if (const Json n = obj.find(kNote); n.present() && !n.isString())
        return fault(p / kNote, "expected a string (a comment)");
    return true;
}

bool DataReader::known(std::string_view key, const DataPath& p, Names names,
                       std::string_view what) const {
    if (std::find(names.begin(), names.end(), key) != names.end()) return true;
    return fault(p, "unknown " + std::string(what) + " \"" + std::string(key) +
                        "\" (known: " + joined(names, false) + ")" + commentHint(key));
}

bool DataReader::toInt(const Json& v, int& out) {
    int64_t i = 0;
    // The range is tested in 64 bits before narrowing: 2147483648 is refused and out keeps its
    // value.
    if (!v.integer(i) || i < INT_MIN || i > INT_MAX) return false;
    out = static_cast<int>(i);
    return true;
}

bool DataReader::toFloat(const Json& v, float& out) {
    if (!v.isNumber()) return false;
    const float f = static_cast<float>(v.number());
    // Tested after narrowing, as a number can be finite as a double and still too large for a
    // float, such as 1e39.
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

bool DataReader::toNumber(const Json& v, double& out, double lo, double hi) {
    if (!v.isNumber()) return false;
    const double d = v.number();
    // Both bounds are inclusive. The finite test still matters when a caller passes infinite
    // bounds.
    if (!std::isfinite(d) || !(d >= lo && d <= hi)) return false;
    out = d;
    return true;
}

// An absent key counts as success and leaves out untouched, so the caller's initial value serves
// as the default. A value of the wrong type is a fault and leaves out alone too. The text,
// integer, number and vec3 readers below follow the same rule.
bool DataReader::boolean(const Json& obj, const DataPath& p, std::string_view key, bool& out,
                         std::string_view expected) const {
    const Json v = obj.find(key);
    if (!v.present()) return true;
    if (!v.isBool()) return fault(p / key, std::string(expected));
    out = v.boolean();
    return true;
}

bool DataReader::text(const Json& obj, const DataPath& p, std::string_view key, std::string& out,
                      std::string_view expected) const {
    const Json v = obj.find(key);
    if (!v.present()) return true;
    if (!v.isString()) return fault(p / key, std::string(expected));
    out = std::string(v.string());
    return true;
}

bool DataReader::integer(const Json& obj, const DataPath& p, std::string_view key, int& out,
                         std::string_view expected) const {
    const Json v = obj.find(key);
    if (!v.present()) return true;
    if (!toInt(v, out)) return fault(p / key, std::string(expected));
    return true;
}

bool DataReader::number(const Json& obj, const DataPath& p, std::string_view key, double& out,
                        double lo, double hi, std::string_view expected) const {
    const Json v = obj.find(key);
    if (!v.present()) return true;
    if (!toNumber(v, out, lo, hi)) return fault(p / key, std::string(expected));
    return true;
}

bool DataReader::vec3(const Json& obj, const DataPath& p, std::string_view key, glm::vec3& out,
                      std::string_view expected) const {
    const Json v = obj.find(key);
    if (!v.present()) return true;
    // Read into a local first, so a vector that fails partway cannot leave out half changed.
    glm::vec3 x{0};
    if (!toVec<3>(v, x)) return fault(p / key, std::string(expected));
    out = x;
    return true;
}

// With a problem list, a missing key is recorded and the absent value is still returned, so the
// caller has to test present() before using it.
DataReader::Json DataReader::required(const Json& obj, const DataPath& p, std::string_view key,
                                      std::string_view missing) const {
    const Json v = obj.find(key);
    if (!v.present()) fault(p / key, std::string(missing));
    return v;
}

// Both limits are inclusive: five elements where 2 to 4 are allowed gives "5 elements, not 2 to
// 4". The elements themselves are left to the caller to check.
bool DataReader::list(const Json& v, const DataPath& p, size_t min, size_t max,
                      std::string_view expected) const {
    if (!v.isArray()) return fault(p, std::string(expected));
    if (v.size() < min || v.size() > max)
        return fault(p, std::to_string(v.size()) + " elements, not " + std::to_string(min) +
                            " to " + std::to_string(max));
    return true;
}

} // namespace fl
