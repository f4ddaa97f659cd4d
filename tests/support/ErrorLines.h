#pragma once
#include "platform/core/Log.h"

#include <string>

namespace fl::test {

// True when the log holds an error line. Only the start of a line counts: status lines of the
// ad networks say "failed to load with error: ..." and are no errors of the game.
inline bool loggedError() {
    for (const std::string& l : Log::lines())
        if (l.rfind("error:", 0) == 0) return true;
    return false;
}

} // namespace fl::test
