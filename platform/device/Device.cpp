#include "platform/device/Device.h"

#include "platform/core/Log.h"

namespace fl {

Device::Device(DeviceSettings settings) : settings_(std::move(settings)) {}

void Device::openAddress(const std::string& url) {
    Log::info("open address: " + url);
    opened_.push_back(url);
    if (launch) launch(url);
}

void Device::quit() {
    if (!quitRequested_) Log::info("quit requested");
    quitRequested_ = true;
}

} // namespace fl
