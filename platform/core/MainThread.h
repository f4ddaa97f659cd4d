#pragma once
#include <functional>

namespace fl {

// Game logic runs on the main thread only. Other threads (the ad network's callbacks) hand work
// over with post(); the engine runs it on the main loop once per frame.
class MainThread {
  public:
    static void claim(); // the calling thread becomes the main thread
    static bool isMain();
    static void post(std::function<void()> work); // any thread
    // Main thread: runs what was posted, in order, each item through `run` (the world's
    // dispatch guard), so one that fails is logged and the rest still run. Without `run`, an
    // engine error is logged as "error: engine.posted work: what".
    using Runner = std::function<void(const std::function<void()>&)>;
    static void runPosted(const Runner& run = {});

    // Debug builds refuse engine access from another thread.
#ifdef FL_THREAD_CHECKS
    static void check(const char* what);
#else
    static void check(const char*) {}
#endif
};

} // namespace fl
