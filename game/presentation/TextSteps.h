#pragma once
#include <cstddef>
#include <string_view>

namespace fl {

// The byte length of the first character of `s` (a UTF-8 sequence counts as one character), so
// the typewriters never show half a letter. 0 for an empty text.
inline size_t firstCharLength(std::string_view s) {
    if (s.empty()) return 0;
    size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
    return n;
}

} // namespace fl
