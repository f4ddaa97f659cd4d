/*
 * Adds the current time to each JSON object, appends it to the file and keeps the newest ones in
 * memory. One mutex guards the time, the stream and the deque, so lines never interleave and both
 * places hold the same order.
 */
#include "platform/analyticssvc/EventRecorder.h"

#include "platform/core/Log.h"

#include <charconv>
#include <system_error>

namespace fl {

EventRecorder::EventRecorder(std::filesystem::path file) : file_(std::move(file)) {
    // With an error code a failure here does not throw; it shows when the file does not open.
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    out_.open(file_, std::ios::app | std::ios::binary);
    if (!out_)
        Log::error("analytics: cannot write " + file_.string() +
                   "; events are kept in memory only (check the data folder's permissions)");
}

void EventRecorder::setTime(double unscaledTime) {
    std::lock_guard lock(mutex_);
    time_ = unscaledTime;
}

void EventRecorder::record(std::string object) {
    std::lock_guard lock(mutex_);
    // The shortest text that reads back as the same double.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, time_).ptr;
    // The time goes in before the closing brace: {"a":1} becomes {"a":1,"time":0.5}, while {} gets
    // no comma. Text not ending in a brace is stored unstamped.
    if (object.size() >= 2 && object.back() == '}') {
        object.pop_back();
        if (object.size() > 1) object += ',';
        object += "\"time\":";
        object.append(digits, end);
        object += '}';
    }
    if (out_) {
        out_ << object << '\n';
        out_.flush();
    }
    recent_.push_back(std::move(object));
    if (recent_.size() > kKeptInMemory) recent_.pop_front();
}

std::vector<std::string> EventRecorder::recent() const {
    std::lock_guard lock(mutex_);
    return {recent_.begin(), recent_.end()};
}

} // namespace fl
