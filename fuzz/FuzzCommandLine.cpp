// The command line: the input is the argument list, split at NUL bytes.
#include "app/CommandLine.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += static_cast<char>(data[i]);
        }
    }
    // The bytes "a", NUL, "b" give two arguments and "a", NUL gives one; an empty input still
    // gives one empty argument, so the list is never empty.
    if (!cur.empty() || args.empty()) args.push_back(std::move(cur));
    try {
        const auto c = fl::CommandLine::parse(args);
        // The option may be absent, but a value that parse accepts must be finite and not
        // negative.
        if (c.seconds && !(std::isfinite(*c.seconds) && *c.seconds >= 0)) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
