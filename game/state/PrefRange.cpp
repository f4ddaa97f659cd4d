/*
 * Looks at the raw stored value first, so that an absent key, a wrong kind and a number out of
 * range can each be answered differently.
 */
#include "game/state/PrefRange.h"

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

#include <algorithm>
#include <variant>

namespace fl {

namespace {

std::string describe(const PrefStore::Value& v) {
    if (const float* f = std::get_if<float>(&v)) return "the float " + std::to_string(*f);
    if (const std::string* s = std::get_if<std::string>(&v)) {
        std::string shown = s->size() > 40 ? s->substr(0, 40) + "..." : *s;
        return "the string \"" + shown + "\"";
    }
    // Only an int may be left at this point; std::get throws on anything else.
    return std::to_string(std::get<int>(v));
}

} // namespace

int prefInRange(const PrefStore& prefs, const std::string& key, int def, int lo, int hi) {
    const PrefStore::Value* stored = prefs.find(key);
    if (!stored) return def;
    // std::clamp needs lo <= hi: with 0 and -1 the range becomes 0 to 0.
    hi = std::max(lo, hi); // an empty list: the caller's own check names it
    const auto range = std::to_string(lo) + " to " + std::to_string(hi);
    const int* v = std::get_if<int>(stored);
    if (!v) {
        Log::error("prefs: \"" + key + "\" holds " + describe(*stored) + " where a number from " +
                   range + " belongs; read as " + std::to_string(def));
        // `def` is returned as given, without being brought into the range.
        return def;
    }
    if (*v >= lo && *v <= hi) return *v;
    // With 0 to 9, a stored 12 becomes 9 and -3 becomes 0.
    const int brought = std::clamp(*v, lo, hi);
    Log::error("prefs: \"" + key + "\" holds " + describe(*stored) + ", outside " + range +
               "; read as " + std::to_string(brought));
    return brought;
}

} // namespace fl
