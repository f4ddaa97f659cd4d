// Play scripts: any text either reads as timed actions or is refused with a line number, and
// the raw input it reads is written back to the same words.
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
            // A recording reads back what it wrote: raw input's words give the same event.
            if (a.kind == fl::ScriptAction::Kind::Input) {
                const auto back = fl::PlayScript::parse(fl::PlayScript::line(a.at, a.input));
                if (back.actions.size() != 1 || !(back.actions[0].input == a.input))
                    __builtin_trap();
            }
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
