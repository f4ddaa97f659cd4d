#pragma once
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace fl {

// Data files (levels, ad-network and remote settings) are read through these so that hostile or
// broken input is refused before any code walks it: deeper nesting than `maxDepth` is an error
// like a syntax error, since the readers recurse and a real file is never deeper than a few levels.
inline constexpr int kJsonMaxDepth = 32;

// True with `out` filled; false with `error` set ("nested deeper than 32 levels", or the parser's
// message without the library's prefix).
bool parseJsonLimited(std::string_view text, nlohmann::json& out, std::string& error,
                      int maxDepth = kJsonMaxDepth);

// The whole of a file (false when it is no regular file or cannot be read).
bool readTextFile(const std::filesystem::path& file, std::string& out);

// The same for a file; a file that cannot be opened is an error too ("cannot open").
bool readJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error,
                  int maxDepth = kJsonMaxDepth);

} // namespace fl
