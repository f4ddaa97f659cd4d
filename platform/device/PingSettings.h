#pragma once
#include <string>

namespace fl {

// Where the connectivity check pings and what the ping service may reach.
struct PingSettings {
    // The check's target: a public resolver that answers pings. Only a windowed run on a real
    // device may reach it; see loopbackOnly.
    std::string target = "8.8.8.8";
    // Refuse every address outside 127.0.0.0/8 (headless runs and tests: no packet leaves the
    // machine).
    bool loopbackOnly = true;
    // An echo with no reply after this many real seconds is given up.
    double replyTimeout = 4.0;
};

} // namespace fl
