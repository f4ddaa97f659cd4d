#include "platform/core/MainThread.h"

#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace fl {
namespace {
// Starts as the thread that initialises statics, until claim() names another.
std::atomic<std::thread::id> mainId{std::this_thread::get_id()};
std::mutex postMutex;
std::vector<std::function<void()>> posted;
} // namespace

void MainThread::claim() {
    mainId = std::this_thread::get_id();
}
bool MainThread::isMain() {
    return std::this_thread::get_id() == mainId.load();
}

void MainThread::post(std::function<void()> work) {
    std::lock_guard lock(postMutex);
    posted.push_back(std::move(work));
}

void MainThread::runPosted(const Runner& run) {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(postMutex);
        batch.swap(posted);
    }
    for (auto& w : batch) {
        if (run) {
            run(w);
            continue;
        }
        try {
            w();
        } catch (const std::exception& e) {
            Log::error(std::string("engine.posted work: ") + e.what());
        }
    }
}

#ifdef FL_THREAD_CHECKS
void MainThread::check(const char* what) {
    if (!isMain()) {
        Log::flush(); // what was held, before the process ends
        std::fprintf(stderr, "error: %s off the main thread; post it with MainThread::post\n",
                     what);
        std::abort();
    }
}
#endif

} // namespace fl
