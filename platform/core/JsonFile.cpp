#include "platform/core/JsonFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fl {
namespace {
using Json = nlohmann::json;

// The library's DOM builder behind a depth check. (Its callback parser would do the check too,
// but it searches the parent for a discarded value at the end of every object: quadratic in the
// length of a list of objects.) Like that callback, an event with `maxDepth` containers around it
// is refused, before anything is stored.
struct DepthLimited {
    nlohmann::detail::json_sax_dom_parser<Json> dom;
    int maxDepth;
    int open = 0;
    bool tooDeep = false;

    bool fits() {
        tooDeep = open >= maxDepth;
        return !tooDeep;
    }
    bool null() { return fits() && dom.null(); }
    bool boolean(bool v) { return fits() && dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return fits() && dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return fits() && dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return fits() && dom.number_float(v, s);
    }
    bool string(Json::string_t& v) { return fits() && dom.string(v); }
    bool binary(Json::binary_t& v) { return fits() && dom.binary(v); }
    bool key(Json::string_t& v) { return fits() && dom.key(v); }
    bool start_object(std::size_t n) {
        if (!fits()) return false;
        ++open;
        return dom.start_object(n);
    }
    bool start_array(std::size_t n) {
        if (!fits()) return false;
        ++open;
        return dom.start_array(n);
    }
    bool end_object() { return --open, dom.end_object(); }
    bool end_array() { return --open, dom.end_array(); }
    bool parse_error(std::size_t at, const std::string& token,
                     const nlohmann::detail::exception& e) {
        return dom.parse_error(at, token, e); // throws it
    }
};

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
    // The SAX parser is iterative: nesting costs no stack.
    Json doc;
    DepthLimited sax{nlohmann::detail::json_sax_dom_parser<Json>(doc, true), maxDepth};
    try {
        if (Json::sax_parse(text.begin(), text.end(), &sax)) {
            out = std::move(doc);
            return true;
        }
        if (sax.tooDeep)
            error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        else
            error = "malformed JSON";
    } catch (const std::exception& e) {
        error = withoutLibraryPrefix(e.what());
    }
    out = nlohmann::json();
    return false;
}

bool readTextFile(const std::filesystem::path& file, std::string& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return false;
    out = std::move(text).str();
    return true;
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
