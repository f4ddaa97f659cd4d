#include "platform/core/JsonFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fl {
namespace {
struct TooDeep {};

std::string withoutLibraryPrefix(std::string msg) {
    // "[json.exception.parse_error.101] parse error at ...": the prefix says nothing to a user.
    if (!msg.empty() && msg[0] == '[') {
        const auto end = msg.find("] ");
        if (end != std::string::npos) msg.erase(0, end + 2);
    }
    return msg;
}
} // namespace

bool parseJsonLimited(std::string_view text, nlohmann::json& out, std::string& error,
                      int maxDepth) {
    // The callback parser is iterative and sees each value's depth before it is stored.
    auto limit = [maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth >= maxDepth) throw TooDeep{}; // depth counts the containers around it
        return true;
    };
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), limit);
        return true;
    } catch (const TooDeep&) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    } catch (const std::exception& e) {
        error = withoutLibraryPrefix(e.what());
    }
    out = nlohmann::json();
    return false;
}

bool readJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error,
                  int maxDepth) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseJsonLimited(text.str(), out, error, maxDepth);
}

} // namespace fl
