/*
 * Takes a WindowedSession from open through its frames to finish and turns the outcome into an
 * exit status: 0 after a run, 2 for options or a recording file that cannot be used, 1 when a
 * window was demanded and cannot be had. Without that demand the same options go to
 * HeadlessRunner, whose status is returned.
 */
#include "app/WindowedRunner.h"

#include "app/HeadlessRunner.h"
#include "app/SessionRecorder.h"
#include "app/WindowedSession.h"
#include "platform/core/Log.h"

#include <iostream>

namespace fl {

int WindowedRunner::run(const CommandLine& c, bool forced) {
    return run(c, forced, Hooks{});
}

int WindowedRunner::run(const CommandLine& c, bool forced, const Hooks& hooks) {
    // A recording that cannot be written stops the run before anything starts.
    if (std::string why; !c.record.empty() && !SessionRecorder::canWrite(c.record, why)) {
        std::cerr << "error: --record: " << Log::excerpt(why, 400) << "\n";
        return 2;
    }
    WindowedSession session(c, hooks);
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
    // All the work is in frame(), which returns false when the run is over.
    while (session.frame()) {
    }
    session.finish();
    return 0;
}

} // namespace fl
