#pragma once
#include <optional>
#include <string_view>

namespace fl {

// The device's total memory in megabytes (whole MB, rounded down), as the system reports it
// (Linux: "MemTotal" of /proc/meminfo). nullopt when the report is missing or garbage.
std::optional<int> parseMemTotalMB(std::string_view meminfo);
std::optional<int> readSystemMemoryMB();

} // namespace fl
