/*
 * Wraps a parsed JSON tree in small read-only handles, each pairing shared ownership of the whole
 * document with a pointer to one value inside it. Parsing builds the tree once; lookups and
 * iteration then hand out further handles on the same tree without copying values. Failed lookups
 * yield a handle on a static null, so chained lookups need no checks between steps.
 */
#include "tests/support/Json.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace fl::test {

namespace {
const nlohmann::json& nullValue() {
    // Static, because a default handle has no root_ to keep its value alive.
    static const nlohmann::json null;
    return null;
}
} // namespace

Json::Json() : node_(&nullValue()) {}

// `node` must lie inside the tree `root` owns, or it would dangle.
Json::Json(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node)
    : root_(std::move(root)), node_(node) {}

Json Json::parse(std::string_view text) {
    try {
        auto root = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text));
        // Taken before the move below, which leaves `root` empty.
        const nlohmann::json* node = root.get();
        return Json(std::move(root), node);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what() + ": " + std::string(text));
    }
}

Json Json::parseFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

bool Json::accept(std::string_view text) {
    return nlohmann::json::accept(text);
}

Json Json::array() {
    return parse("[]");
}

Json Json::operator[](std::string_view key) const {
    if (!node_->is_object()) return {};
    auto it = node_->find(key);
    // Sharing root_ lets the result outlive the handle it came from.
    return it == node_->end() ? Json() : Json(root_, &*it);
}

Json Json::operator[](std::size_t index) const {
    // A negative int index arrives here as a huge size_t, as does back() on an empty array (0 -
    // 1), so both read as null.
    if (!node_->is_array() || index >= node_->size()) return {};
    return Json(root_, &(*node_)[index]);
}

Json Json::at(std::string_view key) const {
    if (!contains(key)) throw std::out_of_range("no key \"" + std::string(key) + "\" in " + dump());
    return (*this)[key];
}

Json Json::value(std::string_view key, const Json& fallback) const {
    // A key that is present but holds null gives that null, not the fallback.
    return contains(key) ? (*this)[key] : fallback;
}

bool Json::contains(std::string_view key) const {
    return node_->is_object() && node_->find(key) != node_->end();
}

std::size_t Json::size() const {
    // Null counts 0 and a string or number 1, so empty() is false even for "".
    return node_->size();
}

std::vector<Json> Json::elements() const {
    std::vector<Json> out;
    if (node_->is_array())
        for (const auto& e : *node_) out.push_back(Json(root_, &e));
    return out;
}

std::vector<std::pair<std::string, Json>> Json::items() const {
    std::vector<std::pair<std::string, Json>> out;
    if (node_->is_object())
        for (const auto& [k, v] : node_->items()) out.emplace_back(k, Json(root_, &v));
    return out;
}

bool Json::is_null() const {
    return node_->is_null();
}
bool Json::is_boolean() const {
    return node_->is_boolean();
}
bool Json::is_number() const {
    return node_->is_number();
}
bool Json::is_number_integer() const {
    return node_->is_number_integer();
}
bool Json::is_number_float() const {
    return node_->is_number_float();
}
bool Json::is_string() const {
    return node_->is_string();
}
bool Json::is_array() const {
    return node_->is_array();
}
bool Json::is_object() const {
    return node_->is_object();
}

std::string Json::getString() const {
    return node_->get<std::string>();
}
bool Json::getBool() const {
    return node_->get<bool>();
}
long long Json::getInteger() const {
    // A fractional number is truncated, so 2.7 reads as 2.
    return node_->get<long long>();
}
double Json::getDouble() const {
    return node_->get<double>();
}

std::string Json::dump(int indent) const {
    return node_->dump(indent);
}

bool operator==(const Json& a, const Json& b) {
    // Compares the values, not the pointers, so equal values from separate documents match.
    return *a.node_ == *b.node_;
}

std::vector<Json> parsed(const std::vector<std::string>& records) {
    std::vector<Json> out;
    out.reserve(records.size());
    // Every record becomes its own document; one bad record throws and discards the whole result.
    for (const auto& r : records) out.push_back(Json::parse(r));
    return out;
}

} // namespace fl::test
