#include "app/WindowedRunner.h"

#include "app/HeadlessRunner.h"
#include "app/WindowedSession.h"
#include "platform/core/Log.h"

#include <iostream>

namespace fl {

int WindowedRunner::run(const CommandLine& c, bool forced) {
    WindowedSession session(c);
    std::string error;
    switch (session.open(forced, error)) {
    case WindowedSession::Opened::Yes:
        break;
    case WindowedSession::Opened::BadOptions:
        return 2;
    case WindowedSession::Opened::NoWindow:
        if (forced) {
            std::cerr << "error: the game's window cannot open: " << error << "\n";
            return 1;
        }
        Log::info("window: " + error + "; running headless");
        return HeadlessRunner::run(c);
    }
    while (session.frame()) {
    }
    session.finish();
    return 0;
}

} // namespace fl
