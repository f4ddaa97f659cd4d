#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fl::test {

// The analytics stand-ins keep their records as JSON texts; tests read them as objects.
inline std::vector<nlohmann::json> parsed(const std::vector<std::string>& records) {
    std::vector<nlohmann::json> out;
    out.reserve(records.size());
    for (const auto& r : records) out.push_back(nlohmann::json::parse(r));
    return out;
}

} // namespace fl::test
