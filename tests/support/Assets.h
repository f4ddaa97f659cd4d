#pragma once
#include <cstdlib>
#include <filesystem>

namespace fl::test {

// The shipped assets: $FL_ASSETS, else assets/ of the working folder (CTest runs the tests from
// the source tree).
inline std::filesystem::path assets() {
    const char* env = std::getenv("FL_ASSETS");
    return env ? std::filesystem::path(env) : std::filesystem::path("assets");
}

} // namespace fl::test
