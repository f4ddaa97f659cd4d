#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// A read-only JSON document kept in three flat arrays and filled straight from the parser's
// events. A scene file of thousands of objects costs a handful of allocations instead of one per
// value, and nothing here recurses, so deeply nested input is harmless. Object members keep file
// order and duplicate keys are kept (the scene checker refuses them).
class JsonTree {
  public:
    class Value;

    // nullopt, with `error` set to the parser's message ("parse error at line 1, column 5: ..."),
    // when `text` is not one JSON document. With `maxDepth`, a value inside that many containers
    // is refused too ("nested deeper than 32 levels"), for readers that walk a file recursively.
    static std::optional<JsonTree> parse(std::string_view text, std::string& error,
                                         int maxDepth = 0);
    // The string at `key` of the top-level object, read only as far as that key; nullopt when
    // the text has none before its end or before a fault, or holds something else there.
    static std::optional<std::string> peekString(std::string_view text, std::string_view key);
    // The same from a stream, which is read no further than the end of that string.
    static std::optional<std::string> peekString(std::istream& in, std::string_view key);
    // The strings at `keys` of the top-level object of a stream, by position, from the file's
    // head: it is read up to the last of them, or, once one is found, up to the next member
    // that holds a list or an object (a key that comes after it stays nullopt).
    static std::vector<std::optional<std::string>>
    peekStrings(std::istream& in, const std::vector<std::string_view>& keys);
    Value root() const;

  private:
    friend class JsonTreeBuilder;
    enum class Kind : uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };
    struct Node {
        Kind kind = Kind::Null;
        bool boolean = false;
        uint32_t first = 0; // containers: first member; strings: offset in chars_
        uint32_t count = 0; // containers: members; strings: length
        union {
            int64_t i;
            uint64_t u;
            double f;
        } number{0};
    };
    struct Member {
        uint32_t keyOffset = 0;
        uint32_t keyLength = 0;
        uint32_t node = 0;
    };
    std::vector<Node> nodes_;
    std::vector<Member> members_;
    std::string chars_;
    uint32_t root_ = 0;
};

// One value of a JsonTree (or a missing one, from find()). Valid while the tree lives.
class JsonTree::Value {
  public:
    Value() = default;
    bool present() const { return tree_ != nullptr; }

    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return isInteger() || kind() == Kind::Float; }
    bool isInteger() const { return kind() == Kind::Int || kind() == Kind::Unsigned; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    bool boolean() const { return node().boolean; }
    double number() const;
    // The value of an integral number when it fits; false otherwise.
    bool integer(int64_t& out) const;
    std::string_view string() const;
    // The value as JSON, cut to about `most` characters ("..."), for messages.
    std::string brief(size_t most = 40) const;

    // Members of an array or an object, in file order.
    size_t size() const;
    Value operator[](size_t i) const;
    std::string_view key(size_t i) const; // objects only
    // The first member named `key`; a value that is not present() when there is none.
    Value find(std::string_view key) const;

  private:
    friend class JsonTree;
    Value(const JsonTree* tree, uint32_t node) : tree_(tree), node_(node) {}
    const Node& node() const { return tree_->nodes_[node_]; }
    Kind kind() const { return tree_ ? node().kind : Kind::Null; }

    const JsonTree* tree_ = nullptr;
    uint32_t node_ = 0;
};

inline double JsonTree::Value::number() const {
    switch (kind()) {
    case Kind::Int:
        return static_cast<double>(node().number.i);
    case Kind::Unsigned:
        return static_cast<double>(node().number.u);
    case Kind::Float:
        return node().number.f;
    default:
        return 0;
    }
}

inline bool JsonTree::Value::integer(int64_t& out) const {
    if (kind() == Kind::Int) {
        out = node().number.i;
        return true;
    }
    if (kind() == Kind::Unsigned && node().number.u <= uint64_t(INT64_MAX)) {
        out = static_cast<int64_t>(node().number.u);
        return true;
    }
    return false;
}

inline std::string_view JsonTree::Value::string() const {
    if (!isString()) return {};
    return std::string_view(tree_->chars_.data() + node().first, node().count);
}

inline size_t JsonTree::Value::size() const {
    return isArray() || isObject() ? node().count : 0;
}

inline JsonTree::Value JsonTree::Value::operator[](size_t i) const {
    if (i >= size()) return {};
    return Value(tree_, tree_->members_[node().first + i].node);
}

inline std::string_view JsonTree::Value::key(size_t i) const {
    if (!isObject() || i >= size()) return {};
    const Member& m = tree_->members_[node().first + i];
    return std::string_view(tree_->chars_.data() + m.keyOffset, m.keyLength);
}

inline JsonTree::Value JsonTree::Value::find(std::string_view k) const {
    if (!isObject()) return {};
    const Node& n = node();
    for (uint32_t i = 0; i < n.count; ++i) {
        const Member& m = tree_->members_[n.first + i];
        if (std::string_view(tree_->chars_.data() + m.keyOffset, m.keyLength) == k)
            return Value(tree_, m.node);
    }
    return {};
}

} // namespace fl
