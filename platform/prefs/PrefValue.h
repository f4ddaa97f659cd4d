#pragma once
#include <string>
#include <variant>

namespace fl {

// One stored value: a 32-bit integer, a 32-bit float or a string.
using PrefValue = std::variant<int, float, std::string>;

} // namespace fl
