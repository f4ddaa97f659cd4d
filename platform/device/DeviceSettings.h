#pragma once
#include <string>

namespace fl {

enum class Reachability { None, Carrier, Local };

// What the device reports about itself; filled from the command line or a test, once.
struct DeviceSettings {
    std::string appId = "com.firelane.rescue";
    Reachability reachability = Reachability::Local;
    int systemMemoryMB = 0; // 0: what the system reports
};

} // namespace fl
