#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace fl::test {

// Read-only JSON for tests that only parse a small text (a log line, `firelane prefs`, a scene)
// and look at a few fields. The parser is compiled once, in Json.cpp: a test file including the
// whole JSON library pays seconds of compiling before its own code. The names follow that
// library's, so a value reads the same: j["kind"] == "ad", j["time"].get<double>().
class Json {
  public:
    Json();                                   // null
    static Json parse(std::string_view text); // throws std::runtime_error on bad text
    static Json parseFile(const std::filesystem::path& file); // also when it cannot be read
    static bool accept(std::string_view text);
    static Json array(); // []

    // A missing key or index reads as null, so a comparison fails with a message.
    Json operator[](std::string_view key) const;
    Json operator[](std::size_t index) const;
    Json operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }
    Json at(std::string_view key) const; // throws when missing
    Json value(std::string_view key, const Json& fallback) const;
    bool contains(std::string_view key) const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    Json front() const { return (*this)[std::size_t{0}]; }
    Json back() const { return (*this)[size() - 1]; }
    std::vector<Json> elements() const;                      // an array's values
    std::vector<std::pair<std::string, Json>> items() const; // an object's members

    bool is_null() const;
    bool is_boolean() const;
    bool is_number() const;
    bool is_number_integer() const;
    bool is_number_float() const;
    bool is_string() const;
    bool is_array() const;
    bool is_object() const;

    // std::string, bool, an integer or floating type, std::vector<int>. Throws on another kind.
    template <class T> T get() const {
        if constexpr (std::is_same_v<T, std::string>)
            return getString();
        else if constexpr (std::is_same_v<T, bool>)
            return getBool();
        else if constexpr (std::is_integral_v<T>)
            return static_cast<T>(getInteger());
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(getDouble());
        else if constexpr (std::is_same_v<T, std::vector<int>>) {
            std::vector<int> out;
            for (const Json& e : elements()) out.push_back(e.get<int>());
            return out;
        } else
            static_assert(sizeof(T) == 0, "not a kind Json reads");
    }

    std::string dump(int indent = -1) const;

    friend bool operator==(const Json& a, const Json& b);
    template <class T> friend bool operator==(const Json& a, const T& b) {
        if constexpr (std::is_same_v<T, bool>)
            return a.is_boolean() && a.getBool() == b;
        else if constexpr (std::is_integral_v<T>)
            return a.is_number_integer() ? a.getInteger() == static_cast<long long>(b)
                                         : a.is_number() && a.getDouble() == static_cast<double>(b);
        else if constexpr (std::is_floating_point_v<T>)
            return a.is_number() && a.getDouble() == static_cast<double>(b);
        else
            return a.is_string() && a.getString() == std::string_view(b);
    }
    friend std::ostream& operator<<(std::ostream& os, const Json& j) { return os << j.dump(); }

  private:
    Json(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node);
    std::string getString() const;
    bool getBool() const;
    long long getInteger() const;
    double getDouble() const;

    std::shared_ptr<const nlohmann::json> root_; // keeps the document alive
    const nlohmann::json* node_ = nullptr;       // this value within it
};

// The analytics stand-ins keep their records as JSON texts; tests read them as objects.
std::vector<Json> parsed(const std::vector<std::string>& records);

} // namespace fl::test
