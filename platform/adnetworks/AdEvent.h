#pragma once
#include "platform/core/Log.h"

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fl {

// One event of an ad network: handlers are subscribed from any thread and run, in the order
// they were subscribed, on the thread the network raises the event on (the main network's own
// thread, or the main loop for the second network). Handlers stay until the event goes, so a
// handler that belongs to a behaviour should hold a Ref to it, not a raw pointer.
template <class... A> class AdEvent {
  public:
    using Handler = std::function<void(const A&...)>;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    // Any thread. Subscribing twice means being called twice.
    void subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
    }

    size_t handlerCount() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

    // Runs every handler with no lock held. A handler that throws is logged and the others
    // still run: the network's thread must not die of a game error.
    void raise(const A&... args) const {
        std::vector<Handler> handlers;
        {
            std::lock_guard lock(mutex_);
            if (handlers_.empty()) return;
            handlers = handlers_;
        }
        for (auto& h : handlers) {
            try {
                h(args...);
            } catch (const std::exception& e) {
                Log::error(std::string("ad event handler: ") + e.what());
            }
        }
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Handler> handlers_;
};

} // namespace fl
