/*
 * Gives each stop reason a short fixed text; these are string literals, so callers must not free
 * them.
 */
#include "platform/audio/AudioDevice.h"

namespace fl {

const char* stopReasonName(StopReason reason) {
    switch (reason) {
    case StopReason::Ended:
        return "ended";
    case StopReason::Stopped:
        return "stopped";
    case StopReason::Restarted:
        return "restarted";
    case StopReason::Deactivated:
        return "deactivated";
    case StopReason::SourceGone:
        return "source gone";
    case StopReason::Evicted:
        return "evicted";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

} // namespace fl
