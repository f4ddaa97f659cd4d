/*
 * Runs timed work on one worker thread, in step with a clock that the game moves. advanceTo sets a
 * target, raises asked_ and blocks until the worker has run what is due and brought done_ level.
 * The mutex is released around each piece of work, so that work may schedule more.
 */
#include "platform/adnetworks/SdkThread.h"

#include "platform/core/Log.h"

#include <exception>
#include <string>

namespace fl {

SdkThread::SdkThread() : thread_([this] { run(); }) {
    id_ = thread_.get_id(); // read by the thread only from work, which comes after a handshake
}

SdkThread::~SdkThread() {
    stop();
}

void SdkThread::stop() {
    // A thread cannot join itself, so a stop from a callback does nothing.
    if (onThisThread()) return;
    std::lock_guard join(joinMutex_);
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Swapped out so that the dropped work is destroyed without mutex_ held; its destructors may
    // call back in here.
    TimedQueue dropped;
    {
        std::lock_guard lock(mutex_);
        std::swap(dropped, queue_);
    }
}

void SdkThread::schedule(double due, std::function<void()> work) {
    std::unique_lock lock(mutex_);
    if (stop_) {
        lock.unlock(); // the work may hold what releases on destruction
        return;
    }
    // A past time is raised to the present, so the clock cannot run backwards during delivery: at
    // 10, work due at 8 is queued for 10.
    queue_.push(due < now_ ? now_ : due, std::move(work));
}

double SdkThread::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void SdkThread::setClock(double t) {
    std::lock_guard lock(mutex_);
    if (t > now_) now_ = t;
}

size_t SdkThread::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void SdkThread::advanceTo(double t) {
    // Waiting here on the worker itself would never end.
    if (onThisThread()) return;
    std::unique_lock lock(mutex_);
    if (stop_) return;
    target_ = t > now_ ? t : now_;
    if (!queue_.anyDue(target_)) { // nothing to deliver: no need to wake the thread
        now_ = target_;
        return;
    }
    const uint64_t ticket = ++asked_;
    wake_.notify_one();
    finished_.wait(lock, [&] { return done_ >= ticket || stop_; });
}

void SdkThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || asked_ != done_; });
        if (stop_) break;
        const double target = target_;
        const uint64_t ticket = asked_;
        while (auto item = queue_.popDue(target)) {
            // The clock stops at each item's time. Advancing to 10, work due at 4 that schedules 2
            // seconds ahead lands on 6 and runs in the same advance.
            now_ = item->due;
            std::function<void()> work = std::move(item->work);
            item.reset();
            lock.unlock();
            try {
                work();
            } catch (const std::exception& e) {
                Log::error(std::string("ad network callback: ") + e.what());
            }
            work = nullptr; // whatever it held goes before the lock is taken again
            lock.lock();
            if (stop_) break;
        }
        now_ = target;
        done_ = ticket;
        finished_.notify_all();
    }
    finished_.notify_all();
}

} // namespace fl
