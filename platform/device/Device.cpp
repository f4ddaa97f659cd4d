/*
 * Settles the memory size at construction, and records requests to open an address or to quit.
 */
#include "platform/device/Device.h"

#include "platform/core/Log.h"
#include "platform/device/SystemMemory.h"

namespace fl {

Device::Device(DeviceSettings settings) : settings_(std::move(settings)) {
    memoryMB_ = settings_.systemMemoryMB;
    // A positive setting wins, and the system is not asked.
    if (memoryMB_ > 0) return;
    if (auto mb = readSystemMemoryMB()) {
        memoryMB_ = *mb;
    } else {
        memoryMB_ = 0;
        Log::error("device: cannot read the memory size from /proc/meminfo; reporting 0 MB");
    }
}

void Device::openAddress(const std::string& url) {
    Log::info("open address: " + url);
    opened_.push_back(url);
    // The address is recorded above whether or not a launcher is set.
    if (launch) launch(url);
}

void Device::quit() {
    if (!quitRequested_) Log::info("quit requested");
    quitRequested_ = true;
}

} // namespace fl
