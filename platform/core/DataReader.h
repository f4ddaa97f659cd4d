#pragma once
#include "platform/core/JsonTree.h"

#include <glm/glm.hpp>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// A place in a data file, built on the stack as a reader descends and turned into text only for
// a message, so a good file costs no strings for it: "objects[3].components[1].fields.fill". A
// root may carry a file name, which leads the text: "parts/menu.json: objects[2].id".
struct DataPath {
    const DataPath* up = nullptr;
    std::string_view key;
    int index = -1;
    std::string_view file; // roots only

    std::string str() const;
    DataPath operator/(std::string_view k) const { return DataPath{this, k, -1, {}}; }
    DataPath operator[](size_t i) const { return DataPath{this, {}, static_cast<int>(i), {}}; }
};

// Reads typed values out of a JsonTree and refuses what does not fit, with a message that names
// the place: "PATH: WHAT". Strict (the default), the first fault throws DataReader::Refused;
// given a list, each fault goes into it as "PATH: WHAT" and reading goes on, the value keeping
// what the caller had, so one pass reports every mistake of a file.
//
// Data files document themselves with "note" strings wherever keys() allows notes; that is the
// one comment convention, and no other key is passed over.
class DataReader {
  public:
    using Json = JsonTree::Value;
    // The keys or names a place allows (a constant array, or a braced list in the call).
    using Names = std::span<const std::string_view>;
    using NameList = std::initializer_list<std::string_view>;
    struct Refused {
        std::string path;
        std::string what;
    };

    DataReader() = default;
    explicit DataReader(std::vector<std::string>& problems) : problems_(&problems) {}
    bool strict() const { return problems_ == nullptr; }

    // Throws Refused in either mode: for a fault past which nothing sensible can be read.
    [[noreturn]] static void refuse(const DataPath& p, std::string what);
    // A fault at `p`: thrown when strict, else listed. Always false.
    bool fault(const DataPath& p, std::string what) const;

    // Every key of `obj` is in `allowed` (or is "note", with a string, when `notes`) and none
    // is given twice: "PATH.KEY: unknown key (allowed: a, b, note)", "PATH.KEY: given twice".
    bool keys(const Json& obj, const DataPath& p, Names allowed, bool notes = true) const;
    bool keys(const Json& obj, const DataPath& p, NameList allowed, bool notes = true) const {
        return keys(obj, p, Names(allowed.begin(), allowed.size()), notes);
    }
    // The object's "note", if any, is a string. For objects whose keys are names (a map of
    // units by id), which skip isNote() keys themselves.
    bool note(const Json& obj, const DataPath& p) const;
    // `key` of the object at `p` names one of `names` (a network, a format, a setting):
    // "PATH: unknown WHAT "KEY" (known: a, b)".
    bool known(std::string_view key, const DataPath& p, Names names, std::string_view what) const;
    bool known(std::string_view key, const DataPath& p, NameList names,
               std::string_view what) const {
        return known(key, p, Names(names.begin(), names.size()), what);
    }
    static bool isNote(std::string_view key) { return key == kNote; }
    static constexpr std::string_view kNote = "note";

    // What a value is, without a message.
    static bool toInt(const Json& v, int& out);                             // fits 32 bits
    static bool toFloat(const Json& v, float& out);                         // finite
    static bool toNumber(const Json& v, double& out, double lo, double hi); // finite, lo..hi
    // A list of exactly N numbers (or, with `optionalLast`, N - 1 or N).
    template <int N>
    static bool toVec(const Json& v, glm::vec<N, float>& out, bool optionalLast = false) {
        if (!v.isArray()) return false;
        if (v.size() != static_cast<size_t>(N) && !(optionalLast && v.size() == N - 1))
            return false;
        for (size_t i = 0; i < v.size(); ++i)
            if (!toFloat(v[i], out[static_cast<int>(i)])) return false;
        return true;
    }

    // Member `key` of `obj` into `out` when it is there; "PATH.KEY: EXPECTED" when it is of
    // another kind or out of range, and `out` stays as it was.
    bool boolean(const Json& obj, const DataPath& p, std::string_view key, bool& out,
                 std::string_view expected = "expected true or false") const;
    bool text(const Json& obj, const DataPath& p, std::string_view key, std::string& out,
              std::string_view expected = "expected a string") const;
    bool integer(const Json& obj, const DataPath& p, std::string_view key, int& out,
                 std::string_view expected = "expected a whole number that fits 32 bits") const;
    bool number(const Json& obj, const DataPath& p, std::string_view key, double& out, double lo,
                double hi, std::string_view expected) const;
    bool vec3(const Json& obj, const DataPath& p, std::string_view key, glm::vec3& out,
              std::string_view expected = "expected a list of 3 numbers") const;
    // A member that must be there: "PATH.KEY: MISSING" otherwise (not present(), when listed).
    Json required(const Json& obj, const DataPath& p, std::string_view key,
                  std::string_view missing = "missing") const;
    // A list of `min` to `max` values: "PATH: EXPECTED" for another kind, "PATH: 5 elements, not
    // 1 to 3" for another length.
    bool list(const Json& v, const DataPath& p, size_t min, size_t max,
              std::string_view expected = "expected a list") const;

  private:
    std::vector<std::string>* problems_ = nullptr;
};

} // namespace fl
