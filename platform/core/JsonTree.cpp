/*
 * Turns JSON text into the flat arrays of a JsonTree, or picks a few top-level strings out of it
 * without building one. Both ways hand nlohmann's SAX parser a handler, and a handler that returns
 * false stops the parse. While a tree is built, a node is appended as its value begins, but a
 * container's member list is written only when the container closes, so inner lists land before
 * outer ones. Positions in the arrays are 32-bit, which is why the text size is bounded. Printing
 * a value for a message walks the finished tree with a stack of its own.
 */
#include "platform/core/JsonTree.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace fl {

// Receives the parser's events and appends nodes; members of an open container wait in
// `pending_` and move to the tree, contiguous, when it closes.
class JsonTreeBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    JsonTreeBuilder(JsonTree& t, int maxDepth) : t_(t), maxDepth_(maxDepth) {}

    bool null() override { return add({}); }
    bool boolean(bool v) override {
        JsonTree::Node n;
        n.kind = JsonTree::Kind::Bool;
        n.boolean = v;
        return add(n);
    }
    // The parser sends integers written with a minus sign here and the others to
    // number_unsigned(): -5 becomes Int, 5 becomes Unsigned. Code that wants whole numbers must
    // accept both kinds.
    bool number_integer(number_integer_t v) override {
        JsonTree::Node n;
        n.kind = JsonTree::Kind::Int;
        n.number.i = v;
        return add(n);
    }
    bool number_unsigned(number_unsigned_t v) override {
        JsonTree::Node n;
        n.kind = JsonTree::Kind::Unsigned;
        n.number.u = v;
        return add(n);
    }
    bool number_float(number_float_t v, const string_t&) override {
        JsonTree::Node n;
        n.kind = JsonTree::Kind::Float;
        n.number.f = v;
        return add(n);
    }
    bool string(string_t& v) override {
        JsonTree::Node n;
        n.kind = JsonTree::Kind::String;
        // The offset is taken before the text is appended: with "id" alone in `chars_`, the string
        // "ab" gets first 2 and count 2. Offsets stay good when `chars_` grows and moves, as
        // pointers would not.
        n.first = static_cast<uint32_t>(t_.chars_.size());
        n.count = static_cast<uint32_t>(v.size());
        t_.chars_ += v;
        return add(n);
    }
    bool binary(binary_t&) override { return false; } // never raised for JSON text
    bool key(string_t& k) override {
        // Kept until the value's own event, because a Member also needs the node index that add()
        // hands out.
        keyOffset_ = static_cast<uint32_t>(t_.chars_.size());
        keyLength_ = static_cast<uint32_t>(k.size());
        t_.chars_ += k;
        return true;
    }
    bool start_object(std::size_t) override { return open(JsonTree::Kind::Object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonTree::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error_ = e.what();
        // "[json.exception.parse_error.101] parse error at ...": the prefix says nothing to a user.
        if (auto p = error_.find("] ");
            error_.rfind("[json.exception", 0) == 0 && p != std::string::npos)
            error_ = error_.substr(p + 2);
        // False ends the parse without an exception, and parse() then takes the message from
        // error().
        return false;
    }

    const std::string& error() const { return error_; }
    bool tooDeep() const { return tooDeep_; }

  private:
    bool add(const JsonTree::Node& n) {
        // Counts the containers around the value, not the value itself: with a limit of 2, [[]]
        // passes and [[1]] is refused. A limit of 0 turns the check off.
        if (maxDepth_ > 0 && open_.size() >= static_cast<size_t>(maxDepth_)) {
            // A handler that returns false causes no parse_error() call, so this flag is how
            // parse() tells depth from other failures.
            tooDeep_ = true;
            return false;
        }
        const auto index = static_cast<uint32_t>(t_.nodes_.size());
        if (t_.nodes_.size() >= std::numeric_limits<uint32_t>::max() - 1) return false;
        t_.nodes_.push_back(n);
        if (open_.empty())
            t_.root_ = index;
        else
            pending_.push_back({keyOffset_, keyLength_, index});
        // List elements raise no key event; without this reset they would carry the last key seen.
        keyOffset_ = keyLength_ = 0;
        return true;
    }
    bool open(JsonTree::Kind kind) {
        JsonTree::Node n;
        n.kind = kind;
        if (!add(n)) return false; // as a member of its parent, so before its own members
        t_.nodes_.back().first = static_cast<uint32_t>(pending_.size()); // until it closes
        open_.push_back(static_cast<uint32_t>(t_.nodes_.size() - 1));
        return true;
    }
    // For [1,[2,3]] the nodes are 0 for the outer list, 1 for its number, 2 for the inner list, 3
    // and 4 for the inner numbers. When the inner list closes, `pending_` holds 1, 2, 3, 4; the
    // last two move to `members_` at 0, and the outer list later puts 1, 2 at 2. Writing a list
    // only at its close keeps it in one run.
    bool close() {
        JsonTree::Node& n = t_.nodes_[open_.back()];
        open_.pop_back();
        // Must be read before `first` is overwritten: so far it was a position in `pending_`, from
        // the next line on it is one in `members_`.
        const size_t start = n.first;
        n.first = static_cast<uint32_t>(t_.members_.size());
        n.count = static_cast<uint32_t>(pending_.size() - start);
        t_.members_.insert(t_.members_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(start),
                           pending_.end());
        pending_.resize(start);
        return true;
    }

    JsonTree& t_;
    std::vector<uint32_t> open_;
    std::vector<JsonTree::Member> pending_;
    uint32_t keyOffset_ = 0;
    uint32_t keyLength_ = 0;
    std::string error_;
    int maxDepth_ = 0;
    bool tooDeep_ = false;
};

std::optional<JsonTree> JsonTree::parse(std::string_view text, std::string& error, int maxDepth) {
    // Decoding escapes never makes a string longer than its source, so this one test keeps offsets
    // into `chars_` within 32 bits.
    if (text.size() >= std::numeric_limits<uint32_t>::max()) {
        error = "too large (4 GB or more)";
        return std::nullopt;
    }
    JsonTree tree;
    tree.nodes_.reserve(text.size() / 8);
    tree.members_.reserve(text.size() / 8);
    tree.chars_.reserve(text.size() / 2);
    JsonTreeBuilder builder(tree, maxDepth);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!ok) {
        if (builder.tooDeep()) {
            error = "nested deeper than " + std::to_string(maxDepth) + " levels";
            return std::nullopt;
        }
        // The message is empty when a handler stopped the parse without a syntax error, as add()
        // does when node indexes run out.
        error = builder.error().empty() ? std::string("not a JSON document") : builder.error();
        return std::nullopt;
    }
    return tree;
}

namespace {

// Follows the depth and picks the strings at `keys` of the top-level object. It stops when it has
// them all, or when a member holding a container begins after one was found.
class KeyPeek : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Keeps a reference to `keys`, so the caller's vector must outlive the parse.
    explicit KeyPeek(const std::vector<std::string_view>& keys) : found(keys.size()), keys_(keys) {}
    std::vector<std::optional<std::string>> found;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t& v) override {
        if (at_ >= 0) {
            found[static_cast<size_t>(at_)] = std::move(v);
            at_ = -1;
            // The last wanted string is in, and false here spares reading the rest of the input.
            if (++count_ == found.size()) return false;
        }
        return value();
    }
    bool binary(binary_t&) override { return false; }
    bool key(string_t& k) override {
        at_ = -1;
        // Depth 1 is directly inside the outermost container, so an "id" of a nested object is not
        // taken. Of duplicate keys the first one holding a string wins.
        if (depth_ == 1)
            for (size_t i = 0; i < keys_.size(); ++i)
                if (k == keys_[i] && !found[i]) at_ = static_cast<int>(i);
        return true;
    }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return --depth_ > 0; }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return --depth_ > 0; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    bool value() { return at_ < 0 && depth_ > 0; } // a wanted key not holding a string ends it
    bool open() {
        if (at_ >= 0 || (depth_ == 0 && opened_)) return false;
        // With "id" and "name" wanted, {"id":"a","objects":[...],"name":"b"} stops at the list and
        // "name" stays nullopt. A container that comes before the first find is read through.
        if (depth_ == 1 && count_ > 0) return false; // past the head
        opened_ = true;
        ++depth_;
        return true;
    }
    const std::vector<std::string_view>& keys_;
    int depth_ = 0;
    int at_ = -1; // the wanted key whose value comes next
    size_t count_ = 0;
    bool opened_ = false;
};

} // namespace

std::optional<std::string> JsonTree::peekString(std::string_view text, std::string_view key) {
    const std::vector<std::string_view> keys{key};
    KeyPeek peek(keys);
    try {
        // The result is ignored on purpose: a stop by the handler also reports false, and a string
        // found before the stop still counts.
        nlohmann::json::sax_parse(text.begin(), text.end(), &peek);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::move(peek.found[0]);
}

// Writes {"a":[1,2]} as {"a": [1, 2]}. The length is tested between values, so `out` may run over
// by one value before cut() trims it: with `most` 5 the text has 6 characters after the key, and
// the result is {"a":...
std::string JsonTree::Value::brief(size_t most) const {
    std::string out;
    const auto cut = [&] {
        if (out.size() > most) out.resize(most), out += "...";
        return out;
    };
    // Depth first, without recursion: each entry is a container and the next member to write.
    std::vector<std::pair<Value, size_t>> open;
    Value v = *this;
    for (;;) {
        if (out.size() > most) return cut();
        if (v.isArray() || v.isObject()) {
            out += v.isArray() ? '[' : '{';
            open.emplace_back(v, 0);
        } else if (v.isString()) {
            out += nlohmann::json(std::string(v.string())).dump();
        } else if (v.kind() == Kind::Float) {
            // dump() writes 0.1 as 0.1, where std::to_string would give 0.100000.
            out += nlohmann::json(v.number()).dump();
        } else if (v.kind() == Kind::Unsigned) {
            out += std::to_string(v.node().number.u);
        } else if (v.kind() == Kind::Int) {
            out += std::to_string(v.node().number.i);
        } else {
            // A value that is not present() has kind Null too, so it prints as null.
            out += v.isBool() ? (v.boolean() ? "true" : "false") : "null";
        }
        // The next value to write, closing what is done.
        for (;;) {
            if (open.empty()) return cut();
            // These refer into `open`, which may move when it grows; the next emplace_back comes
            // only after the break below, when they are out of use.
            auto& [c, next] = open.back();
            if (next < c.size()) {
                if (next > 0) out += ", ";
                if (c.isObject()) out += nlohmann::json(std::string(c.key(next))).dump() + ": ";
                v = c[next++];
                break;
            }
            out += c.isArray() ? ']' : '}';
            open.pop_back();
        }
    }
}

std::optional<std::string> JsonTree::peekString(std::istream& in, std::string_view key) {
    return std::move(peekStrings(in, {key})[0]);
}

std::vector<std::optional<std::string>>
JsonTree::peekStrings(std::istream& in, const std::vector<std::string_view>& keys) {
    KeyPeek peek(keys);
    try {
        nlohmann::json::sax_parse(in, &peek);
    } catch (const std::exception&) {
        // Drops even strings already found, but keeps one entry per key, so callers can index the
        // result by position.
        return std::vector<std::optional<std::string>>(keys.size());
    }
    return std::move(peek.found);
}

JsonTree::Value JsonTree::root() const {
    // The Value points at this very object, so take it once the tree is where it will stay; moving
    // the tree does not carry its Values along.
    return nodes_.empty() ? Value() : Value(this, root_);
}

} // namespace fl
