// Play scripts: any text either reads as timed actions or is refused with a line number.
#include "app/PlayScript.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fl::fuzz::quiet();
    try {
        const auto script = fl::PlayScript::parse(std::string(fl::fuzz::text(data, size)));
        double last = 0;
        for (const auto& a : script.actions) {
            // What the parser accepts is what the driver may rely on.
            if (!std::isfinite(a.at) || a.at < last) __builtin_trap();
            last = a.at;
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
