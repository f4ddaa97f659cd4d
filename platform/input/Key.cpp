/*
 * Translates between keys and their script names through one table indexed by the enum value.
 */
#include "platform/input/Key.h"

#include <array>
#include <cctype>

namespace fl {
namespace {
// The order must match Key, and the names must be lower case because keyFromName lowers only its
// input.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "escape", "enter", "space", "backspace", "tab",       "up",      "down", "left",
    "right",  "w",     "a",     "s",         "d",         "q",       "e",    "r",
    "f",      "c",     "h",     "p",         "leftshift", "leftctrl"};
} // namespace

std::string_view keyName(Key key) {
    auto i = static_cast<size_t>(key);
    // Key::Count and any value beyond it give "?".
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        std::string_view n = kNames[i];
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t c = 0; c < n.size() && same; ++c)
            same = std::tolower(static_cast<unsigned char>(name[c])) == n[c];
        // "LeftShift" matches entry 20, which is Key::LeftShift.
        if (same) return static_cast<Key>(i);
    }
    return std::nullopt;
}

} // namespace fl
