#pragma once
#include "platform/core/EngineError.h"
#include "platform/core/MainThread.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace fl {

enum class TaskStatus { Pending, Completed, Faulted, Canceled };

template <class T> class Task;
namespace detail {
template <class X> struct IsTask : std::false_type {};
template <class X> struct IsTask<Task<X>> : std::true_type { using Value = X; };
} // namespace detail

// The result of an analytics service's asynchronous call: pending, then completed with a value,
// faulted with an error text, or canceled. Copies share one outcome. Continuations run on the
// main loop (posted with MainThread::post), never on the thread that completed the task.
template <class T> class Task {
  public:
    Task() : s_(std::make_shared<State>()) {}

    TaskStatus status() const {
        std::lock_guard lock(s_->mutex);
        return s_->status;
    }
    bool isDone() const { return status() != TaskStatus::Pending; }
    bool isCompletedSuccessfully() const { return status() == TaskStatus::Completed; }
    bool isFaulted() const { return status() == TaskStatus::Faulted; }
    bool isCanceled() const { return status() == TaskStatus::Canceled; }

    // The value; the engine's error unless the task completed successfully.
    T result() const {
        std::lock_guard lock(s_->mutex);
        if (s_->status != TaskStatus::Completed)
            throw EngineError(s_->status == TaskStatus::Pending ? "the task has not finished"
                                                                : "the task did not complete");
        return *s_->value;
    }
    std::string error() const {
        std::lock_guard lock(s_->mutex);
        return s_->error;
    }

    // Runs `next(task)` on the main loop once this task is done. The returned task completes
    // with what `next` returns; when `next` returns a task, with that task's outcome once it is
    // done. An engine error thrown by `next` faults the returned task with its text.
    template <class F> auto thenOnMainThread(F next) const {
        using R = std::invoke_result_t<F, Task<T>>;
        if constexpr (detail::IsTask<R>::value) {
            Task<typename detail::IsTask<R>::Value> out;
            whenDone([self = weak(), next = std::move(next), out] {
                MainThread::post([self = Task(self.lock()), next, out] {
                    try {
                        R inner = next(self);
                        inner.whenDone([w = inner.weak(), out] { out.takeOutcomeOf(R(w.lock())); });
                    } catch (const std::exception& e) {
                        out.fault(e.what());
                    }
                });
            });
            return out;
        } else {
            using V = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
            Task<V> out;
            whenDone([self = weak(), next = std::move(next), out] {
                MainThread::post([self = Task(self.lock()), next, out] {
                    try {
                        if constexpr (std::is_void_v<R>) {
                            next(self);
                            out.complete(std::monostate{});
                        } else {
                            out.complete(next(self));
                        }
                    } catch (const std::exception& e) {
                        out.fault(e.what());
                    }
                });
            });
            return out;
        }
    }

    // The producer's side. Only the first outcome counts.
    void complete(T value) const {
        finish([&](State& s) {
            s.status = TaskStatus::Completed;
            s.value = std::move(value);
        });
    }
    void fault(std::string error) const {
        finish([&](State& s) {
            s.status = TaskStatus::Faulted;
            s.error = std::move(error);
        });
    }
    void cancel() const {
        finish([](State& s) { s.status = TaskStatus::Canceled; });
    }

  private:
    template <class> friend class Task;
    struct State;
    explicit Task(std::shared_ptr<State> s) : s_(std::move(s)) {}
    // Continuations wait in the task's own state, so they hold it weakly: no cycle.
    std::weak_ptr<State> weak() const { return s_; }

    struct State {
        std::mutex mutex;
        TaskStatus status = TaskStatus::Pending;
        std::optional<T> value;
        std::string error;
        std::vector<std::function<void()>> whenDone;
    };

    // Runs `f` on the thread that finishes the task, or at once when it is done already.
    void whenDone(std::function<void()> f) const {
        {
            std::lock_guard lock(s_->mutex);
            if (s_->status == TaskStatus::Pending) {
                s_->whenDone.push_back(std::move(f));
                return;
            }
        }
        f();
    }

    template <class S> void finish(S set) const {
        std::vector<std::function<void()>> waiting;
        {
            std::lock_guard lock(s_->mutex);
            if (s_->status != TaskStatus::Pending) return;
            set(*s_);
            waiting.swap(s_->whenDone);
        }
        for (auto& f : waiting) f();
    }

    template <class U> void takeOutcomeOf(const Task<U>& other) const {
        switch (other.status()) {
        case TaskStatus::Completed:
            complete(other.result());
            break;
        case TaskStatus::Faulted:
            fault(other.error());
            break;
        case TaskStatus::Canceled:
            cancel();
            break;
        case TaskStatus::Pending:
            break;
        }
    }

    std::shared_ptr<State> s_;
};

} // namespace fl
