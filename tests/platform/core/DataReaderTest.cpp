/*
 * Fixes the wording and fallback behaviour of the JSON reading layer: how a place is written,
 * which keys are taken, what a typed read does with absent or wrong values. A default-built reader
 * throws Refused at a fault, and refusal() turns that into one line of text, so a table row can
 * state its outcome as a string, empty for acceptance. A reader built on a vector of strings adds
 * its messages there and reads on. Messages are compared whole, so rewording one in the reader
 * breaks these tests.
 */
#include "platform/core/DataReader.h"

#include <functional>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fl {
namespace {

JsonTree tree(const std::string& text) {
    std::string error;
    auto t = JsonTree::parse(text, error);
    if (!t) throw std::runtime_error(error);
    return std::move(*t);
}

// What the strict reader says about `doc` (empty when it takes it).
std::string refusal(const std::string& doc,
                    const std::function<void(const DataReader&, JsonTree::Value)>& read) {
    // Parsed outside the try: broken test JSON leaves as tree()'s runtime_error and fails the test
    // instead of passing for a refusal.
    const JsonTree t = tree(doc);
    try {
        read(DataReader(), t.root());
    } catch (const DataReader::Refused& r) {
        return r.path.empty() ? r.what : r.path + ": " + r.what;
    }
    return "";
}

TEST(DataPathTest, NamesThePlaceWithItsFileFirst) {
    const DataPath part{nullptr, {}, -1, "parts/menu.json"};
    const DataPath scene{};
    // The file is set on the root path alone, yet comes first after several steps. Keys are joined
    // by dots; indices stand in brackets with no dot before them.
    EXPECT_EQ((part / "objects")[2].str(), "parts/menu.json: objects[2]");
    EXPECT_EQ(((part / "objects")[2] / "components")[0].str(),
              "parts/menu.json: objects[2].components[0]");
    EXPECT_EQ((scene / "objects")[2].str(), "objects[2]");
    EXPECT_EQ(((scene / "bridges")[0])[1].str(), "bridges[0][1]");
    EXPECT_EQ((scene / "main" / "units" / "*").str(), "main.units.*");
    EXPECT_EQ(scene.str(), "");
}

// The keys of an object: the allowed ones, a "note" string when notes are allowed, none twice.
TEST(DataReaderTest, RefusesUnknownAndRepeatedKeysAndOddNotes) {
    static constexpr std::string_view allowed[] = {"id", "name"};
    const struct {
        const char* doc;
        // Goes to keys() as its last argument. It decides whether "note" is taken and also whether
        // the message lists it among the allowed keys.
        bool notes;
        const char* says; // "" when taken
    } cases[] = {
        {R"({"id": 1, "name": 2})", true, ""},
        {R"({"id": 1, "note": "why it is here"})", true, ""},
        {R"({})", true, ""},
        {R"({"id": 1, "nam": 2})", true, "o.nam: unknown key (allowed: id, name, note)"},
        {R"({"id": 1, "id": 2})", true, "o.id: given twice"},
        {R"({"note": 3})", true, "o.note: expected a string (a comment)"},
        {R"({"note": "x", "note": "y"})", true, "o.note: given twice"},
        {R"({"note": "x"})", false, "o.note: unknown key (allowed: id, name)"},
        {R"({"_about": "x"})", true,
         R"(o._about: unknown key (allowed: id, name, note); a comment is written "note": "...")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        EXPECT_EQ(refusal(c.doc,
                          [&](const DataReader& r, JsonTree::Value v) {
                              // The document itself is the object; "o" is just the name it gets in
                              // messages. Values are not checked here, so "name": 2 passes, except
                              // that a note must be a string.
                              r.keys(v, DataPath{} / "o", allowed, c.notes);
                          }),
                  c.says);
    }
}

// Typed members: present and right, the value is read; absent, the default stays; wrong, the
// message names the member and what belongs there.
enum class Member { Boolean, Integer, Seconds, Vec3, Text, Required, List, Array };

// Reads member "k" (or, for lists, the document itself) as `kind`; the value read, as text.
std::string readAs(Member kind, const DataReader& r, JsonTree::Value v) {
    const DataPath at{};
    switch (kind) {
    case Member::Boolean: {
        bool b = true;
        r.boolean(v, at, "k", b);
        return b ? "true" : "false";
    }
    case Member::Integer: {
        int i = -1;
        r.integer(v, at, "k", i);
        return std::to_string(i);
    }
    case Member::Seconds: {
        double d = -1;
        // Both bounds are included: 0 and 3600 are taken, -0.001 and 1e300 are not. The last
        // argument is the whole message, used for a wrong type such as "5" as well.
        r.number(v, at, "k", d, 0, 3600, "expected seconds");
        return std::to_string(d);
    }
    case Member::Vec3: {
        // One scalar fills all three components, so an absent member prints as -1 twice.
        glm::vec3 x{-1};
        r.vec3(v, at, "k", x);
        return std::to_string(x.x) + " " + std::to_string(x.z);
    }
    case Member::Text: {
        std::string t = "default";
        r.text(v, at, "k", t);
        return t;
    }
    case Member::Required:
        // Presence is about the key, not its value: {"k": null} counts as there. A strict reader
        // throws on {} before "absent" can be returned.
        return r.required(v, at, "k").present() ? "there" : "absent";
    case Member::List:
        // The limits on the element count are inclusive: three elements pass, none or four are
        // refused.
        return r.list(v, at / "l", 1, 3) ? "a list" : "";
    case Member::Array:
        return r.list(v, at / "l", 1, 3, "an array belongs here") ? "a list" : "";
    }
    return "";
}

TEST(DataReaderTest, ReadsTypedMembersAndNamesWhatBelongsWhereTheyAreWrong) {
    using M = Member;
    const struct {
        Member kind;
        const char* doc;
        const char* gives; // when taken
        const char* says;  // "" when taken
    } cases[] = {
        {M::Boolean, R"({"k": false})", "false", ""},
        {M::Boolean, R"({})", "true", ""},
        {M::Boolean, R"({"k": 1})", "", "k: expected true or false"},
        {M::Integer, R"({"k": 2147483647})", "2147483647", ""},
        {M::Integer, R"({"k": -2147483648})", "-2147483648", ""},
        {M::Integer, R"({})", "-1", ""},
        {M::Integer, R"({"k": 2147483648})", "", "k: expected a whole number that fits 32 bits"},
        {M::Integer, R"({"k": 2.5})", "", "k: expected a whole number that fits 32 bits"},
        {M::Seconds, R"({"k": 3600})", "3600.000000", ""},
        {M::Seconds, R"({"k": 0})", "0.000000", ""},
        {M::Seconds, R"({"k": -0.001})", "", "k: expected seconds"},
        {M::Seconds, R"({"k": 1e300})", "", "k: expected seconds"},
        {M::Seconds, R"({"k": "5"})", "", "k: expected seconds"},
        {M::Vec3, R"({"k": [1, 2, 3]})", "1.000000 3.000000", ""},
        {M::Vec3, R"({})", "-1.000000 -1.000000", ""},
        {M::Vec3, R"({"k": [1, 2]})", "", "k: expected a list of 3 numbers"},
        {M::Vec3, R"({"k": [1, 2, 1e300]})", "", "k: expected a list of 3 numbers"},
        {M::Vec3, R"({"k": [1, "2", 3]})", "", "k: expected a list of 3 numbers"},
        {M::Text, R"({"k": "x"})", "x", ""},
        {M::Text, R"({"k": 7})", "", "k: expected a string"},
        {M::Required, R"({"k": null})", "there", ""},
        {M::Required, R"({})", "", "k: missing"},
        {M::List, R"([1, 2, 3])", "a list", ""},
        {M::List, R"([])", "", "l: 0 elements, not 1 to 3"},
        {M::List, R"([1, 2, 3, 4])", "", "l: 4 elements, not 1 to 3"},
        {M::List, R"({"a": 1})", "", "l: expected a list"},
        {M::Array, R"({"a": 1})", "", "l: an array belongs here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        // Stays empty when the read throws, since the assignment in the lambda is then not
        // reached; hence it is compared for accepted rows only.
        std::string got;
        EXPECT_EQ(refusal(c.doc, [&](const DataReader& r,
                                     JsonTree::Value v) { got = readAs(c.kind, r, v); }),
                  c.says);
        if (!*c.says) {
            EXPECT_EQ(got, c.gives);
        }
    }
}

// Listing instead of throwing: every fault of the document is said, in order, and what was
// wrong keeps the caller's value while the rest is read.
TEST(DataReaderTest, AListingReaderSaysEveryFaultAndReadsTheRest) {
    // Two good members, b and d, stand among the bad ones, so reading on after a fault shows in
    // their values.
    const JsonTree t = tree(R"({"a": "x", "b": 2, "c": [1], "typo": 0, "d": 5})");
    std::vector<std::string> problems;
    // Faults are added to problems as the calls below run, so it must outlive the reader's use.
    const DataReader r(problems);
    const DataPath root{};
    const DataPath at = root / "unit";
    const auto v = t.root();
    int a = 7, b = 0, d = 0;
    glm::vec3 c{9};
    EXPECT_FALSE(r.keys(v, at, {"a", "b", "c", "d"}));
    EXPECT_FALSE(r.integer(v, at, "a", a));
    EXPECT_TRUE(r.integer(v, at, "b", b));
    EXPECT_FALSE(r.vec3(v, at, "c", c));
    EXPECT_TRUE(r.integer(v, at, "d", d));
    // Checks a word given by the caller, not a member of the document, so the message carries the
    // path of the object itself.
    EXPECT_FALSE(r.known("popup", at, {"banner", "interstitial"}, "format"));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, glm::vec3(9));
    EXPECT_EQ(d, 5);
    // The order is that of the calls, not of the document: typo stands after a and c but is said
    // first, because keys() runs first.
    const std::vector<std::string> said = {
        "unit.typo: unknown key (allowed: a, b, c, d, note)",
        "unit.a: expected a whole number that fits 32 bits",
        "unit.c: expected a list of 3 numbers",
        R"(unit: unknown format "popup" (known: banner, interstitial))",
    };
    EXPECT_EQ(problems, said);
}

} // namespace
} // namespace fl
