#include "platform/analyticssvc/EventRecorder.h"

#include "platform/core/Log.h"

#include <system_error>

namespace fl {

EventRecorder::EventRecorder(std::filesystem::path file) : file_(std::move(file)) {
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

void EventRecorder::record(nlohmann::json entry) {
    std::lock_guard lock(mutex_);
    entry["time"] = time_;
    if (out_) {
        // Invalid UTF-8 in a text is replaced rather than refused: the event still counts.
        out_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out_.flush();
    }
    recent_.push_back(std::move(entry));
    if (recent_.size() > kKeptInMemory) recent_.pop_front();
}

std::vector<nlohmann::json> EventRecorder::recent() const {
    std::lock_guard lock(mutex_);
    return {recent_.begin(), recent_.end()};
}

} // namespace fl
