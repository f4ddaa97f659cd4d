/*
 * Turns each analytics call into a JSON object for the recorder, which stamps and stores it. The
 * two calls that return a Task also queue a closure in due_ through later(), and update() runs the
 * closures whose time has come on a short-lived worker thread. The due times are counted from
 * now_, which pollInput() and update() both refresh from the world's unscaled time. The queue, the
 * settings and the reset count have no lock: the public calls check for the main thread, and that
 * thread is blocked in join() while the worker reads them.
 */
#include "platform/analyticssvc/AppAnalyticsService.h"

#include "platform/analyticssvc/JsonLine.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"

#include <cstdio>
#include <system_error>
#include <thread>

namespace fl {
namespace {
// Scrambles 64 bits so that close inputs give unrelated-looking outputs. Arithmetic wraps modulo
// 2^64, and since each step can be undone, two different inputs never give the same result.
uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
} // namespace

std::string_view dependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a value outside the enumeration. With no default case in the switch,
    // compilers can warn when a new status is left out.
    return "UnavailableOther";
}

AppAnalyticsService::AppAnalyticsService(const std::filesystem::path& dataDir,
                                         AppAnalyticsSettings settings)
    : recorder_(dataDir / "analytics" / "firebase.jsonl"), settings_(std::move(settings)) {}

void AppAnalyticsService::later(std::function<void()> work) {
    // Appending keeps due_ sorted by time, which update() relies on, as long as the latency stays
    // the same and the clock does not run back. With the default latency, work queued at 2.0 is
    // due at 2.1.
    due_.push_back({now_ + settings_.latency, std::move(work)});
}

Task<DependencyStatus> AppAnalyticsService::checkAndFixDependencies() {
    MainThread::check("AppAnalyticsService.checkAndFixDependencies");
    Task<DependencyStatus> task;
    // The closure holds a copy of the task, which shares its outcome with the one returned, so
    // completing it here reaches the caller. The record is made first, so a continuation already
    // finds it among the recent events.
    later([this, task] {
        recorder_.record(jsonLine({{"kind", "checkAndFixDependencies"},
                                   {"status", dependencyStatusName(settings_.dependencyStatus)}}));
        task.complete(settings_.dependencyStatus);
    });
    return task;
}

void AppAnalyticsService::setAnalyticsCollectionEnabled(bool enabled) {
    MainThread::check("AppAnalyticsService.setAnalyticsCollectionEnabled");
    // The flag is only a label: logEvent() writes it into each event and goes on recording while
    // collection is disabled.
    collectionEnabled_ = enabled;
    recorder_.record(jsonLine({{"kind", "setAnalyticsCollectionEnabled"}, {"enabled", enabled}}));
}

void AppAnalyticsService::setUserProperty(const std::string& name, const std::string& value) {
    MainThread::check("AppAnalyticsService.setUserProperty");
    recorder_.record(jsonLine({{"kind", "setUserProperty"}, {"name", name}, {"value", value}}));
}

void AppAnalyticsService::setUserId(const std::string& userId) {
    MainThread::check("AppAnalyticsService.setUserId");
    recorder_.record(jsonLine({{"kind", "setUserId"}, {"userId", userId}}));
}

void AppAnalyticsService::setSessionTimeoutDuration(std::chrono::seconds timeout) {
    MainThread::check("AppAnalyticsService.setSessionTimeoutDuration");
    recorder_.record(
        jsonLine({{"kind", "setSessionTimeoutDuration"}, {"seconds", timeout.count()}}));
}

void AppAnalyticsService::logEvent(const std::string& name,
                                   const std::vector<AnalyticsParameter>& parameters) {
    MainThread::check("AppAnalyticsService.logEvent");
    // An array of name and value pairs, rather than one object keyed by name, keeps the order
    // given and any repeated names. Without parameters it is written as [].
    nlohmann::json params = nlohmann::json::array();
    for (const auto& p : parameters) {
        nlohmann::json value;
        // Assigning the alternative the variant holds keeps its JSON kind: the integer 5 is
        // written as 5, the double as 5.0.
        std::visit([&](const auto& v) { value = v; }, p.value);
        params.push_back({{"name", p.name}, {"value", value}});
    }
    recorder_.record(jsonLine({{"kind", "event"},
                               {"name", name},
                               {"parameters", params},
                               {"collectionEnabled", collectionEnabled_}}));
}

void AppAnalyticsService::resetAnalyticsData() {
    MainThread::check("AppAnalyticsService.resetAnalyticsData");
    // instanceId() mixes this count in, so an id request still waiting in due_ also answers with
    // the new id.
    ++resets_;
    recorder_.record(jsonLine({{"kind", "resetAnalyticsData"}}));
}

// The id depends only on the seed and the number of resets, so equal runs give equal ids. The
// second half is the first one mixed again. Each half is padded to 16 hex digits, which makes 32
// characters plus the terminating zero in buf.
std::string AppAnalyticsService::instanceId() const {
    char buf[33];
    const uint64_t a = mix(settings_.seed * 2 + resets_ * 0x100000001b3ull);
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(mix(a)));
    return buf;
}

Task<std::string> AppAnalyticsService::getAnalyticsInstanceIdAsync() {
    MainThread::check("AppAnalyticsService.getAnalyticsInstanceIdAsync");
    Task<std::string> task;
    // The outcome and the id are taken when the closure runs, not when the call is made. Each
    // branch records before it finishes the task, because finishing starts whatever is waiting on
    // it.
    later([this, task] {
        switch (settings_.instanceIdOutcome) {
        case TaskOutcome::Complete: {
            const std::string id = instanceId();
            recorder_.record(jsonLine(
                {{"kind", "getAnalyticsInstanceId"}, {"outcome", "completed"}, {"id", id}}));
            task.complete(id);
            break;
        }
        case TaskOutcome::Fault:
            recorder_.record(jsonLine({{"kind", "getAnalyticsInstanceId"},
                                       {"outcome", "faulted"},
                                       {"error", settings_.instanceIdError}}));
            task.fault(settings_.instanceIdError);
            break;
        case TaskOutcome::Cancel:
            recorder_.record(
                jsonLine({{"kind", "getAnalyticsInstanceId"}, {"outcome", "canceled"}}));
            task.cancel();
            break;
        }
    });
    return task;
}

void AppAnalyticsService::pollInput(World& world) {
    // Records made from here on carry this time, and calls made before update() count their
    // latency from it.
    now_ = world.time().unscaledTime;
    recorder_.setTime(now_);
}

void AppAnalyticsService::update(World& world) {
    now_ = world.time().unscaledTime;
    // Work added while running waits for a later frame: its latency starts now.
    size_t ready = 0;
    while (ready < due_.size() && due_[ready].at <= now_) ++ready;
    // Frames with nothing due start no thread.
    if (ready == 0) return;
    // The due entries leave the queue before any of them runs, so work that calls later() appends
    // to due_ without disturbing the loop over run.
    std::vector<Due> run(std::make_move_iterator(due_.begin()),
                         std::make_move_iterator(due_.begin() + static_cast<long>(ready)));
    due_.erase(due_.begin(), due_.begin() + static_cast<long>(ready));
    // The service finishes its calls on a thread of its own, as the real one does; whatever
    // continues from them is posted back to the main loop. Joining here keeps a run repeatable:
    // the continuations are queued before this frame's update is over.
    auto finish = [&run] {
        // Runs in the order the calls were made. Work must not let an exception escape, since one
        // leaving a thread's function ends the process.
        for (auto& d : run) d.work();
    };
    try {
        std::thread worker(finish);
        worker.join();
    } catch (const std::system_error& e) {
        // No thread to be had: finish here; the continuations still go through the main loop.
        Log::error(std::string("analytics: no worker thread (") + e.what() +
                   "); finishing on the main thread");
        // A thread that could not be created has run nothing, so each piece of work still runs
        // just once.
        finish();
    }
}

} // namespace fl
