#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace fl {

// The keys the game reads: the back key (Escape), desktop driving, and text editing.
enum class Key : uint8_t {
    Escape,
    Enter,
    Space,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    W,
    A,
    S,
    D,
    Q,
    E,
    R,
    F,
    C,
    H,
    P,
    LeftShift,
    LeftCtrl,
    Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// Lower-case names as play scripts write them ("escape", "space", "w").
std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name); // any letter case

} // namespace fl
