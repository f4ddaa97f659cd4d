#pragma once
// For the stand-ins' .cpp files only: the public headers stay free of the JSON library.
#include <nlohmann/json.hpp>
#include <string>

namespace fl {

// One record as one line. Invalid UTF-8 in a text is replaced rather than refused: the event
// still counts.
inline std::string jsonLine(const nlohmann::json& record) {
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace fl
