#pragma once
#include "platform/adnetworks/TimedQueue.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace fl {

// The thread an ad network raises its callbacks on, driven by the game's unscaled clock rather
// than the wall clock. Once a frame the main loop calls advanceTo(T): the thread runs every piece
// of work due at or before T, in order, and only then does advanceTo return. So callbacks really
// run off the main thread, yet a headless run repeats exactly and never waits for real time.
class SdkThread {
  public:
    SdkThread();
    ~SdkThread(); // stop()
    // Ends the thread; work not yet run is dropped, and later work is never run. Idempotent.
    void stop();
    SdkThread(const SdkThread&) = delete;
    SdkThread& operator=(const SdkThread&) = delete;

    // Any thread. Work due before now() counts as due now. Work scheduled by work that is running
    // is run in the same round when it falls due by the round's time.
    void schedule(double due, std::function<void()> work);
    void scheduleNow(std::function<void()> work) { schedule(now(), std::move(work)); }

    // The network's clock: while a piece of work runs, the time it fell due; otherwise the time
    // of the current frame.
    double now() const;
    // Main loop, at the start of a frame: requests made during the frame count from `t`.
    void setClock(double t);
    // Main loop: runs everything due at or before `t` on the thread and returns when it is done.
    // Time never goes back. Called on the thread itself it does nothing (it would wait forever).
    void advanceTo(double t);

    bool onThisThread() const { return std::this_thread::get_id() == id_; }
    size_t pending() const;

  private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    TimedQueue queue_;
    double now_ = 0;
    double target_ = 0;
    uint64_t asked_ = 0, done_ = 0;
    bool stop_ = false;
    std::mutex joinMutex_;
    std::thread::id id_;
    std::thread thread_; // last: it starts once everything above exists
};

} // namespace fl
