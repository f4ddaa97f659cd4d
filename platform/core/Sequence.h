#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace fl {

class Object;
struct Time;

// A timed sequence: a coroutine of a behaviour that runs across frames.
//   Sequence FireOff() { co_await seconds(3); ...; co_await nextFrame(); co_await Other(); }
// The scheduler owns it once started; it stops when its object is deactivated or destroyed.
//
// A sequence runs for one behaviour, the one that started it, and only that behaviour's life is
// watched. So it may await its own behaviour's routines (or free ones), never another
// behaviour's: `co_await other->Seq()` is refused with an engine error at that co_await, since
// the awaited routine would go on after `other` was destroyed or deactivated. Have `other` start
// it (other->startSequence) and wait for a result it leaves instead.
class Sequence {
  public:
    struct promise_type {
        // The behaviour whose member routine this is (the implicit object argument), if any.
        const Object* owner = nullptr;
        // The behaviour the sequence runs for: the one that started it.
        const Object* runner = nullptr;
        const Time* clock = nullptr;
        uint64_t waitFrame = 0;                    // resume only in a later frame than this one
        double waitUntil = 0;                      // ... and once this much scaled time has passed
        double waitUntilReal = 0;                  // ... and this much real time
        std::coroutine_handle<promise_type> child; // a sequence this one waits for
        std::exception_ptr error;

        promise_type() = default;
        template <class Self, class... A> explicit promise_type(Self& self, A&&...) {
            if constexpr (std::is_base_of_v<Object, std::remove_cvref_t<Self>>) owner = &self;
        }

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    // The behaviour whose member routine this is; nullptr for a free routine or a lambda.
    const Object* owner() const { return h_ ? h_.promise().owner : nullptr; }

    // Runs the first step (up to the first wait) for `runner`. Rethrows what the step threw.
    void begin(const Time& clock, const Object* runner);
    // Resumes when its wait is over; returns true once the sequence has finished.
    bool resumeIfReady();

    // co_await on a sequence: run it to its end, then go on.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent);
        void await_resume();
    };
    Awaiter operator co_await() && { return Awaiter{h_}; }

  private:
    friend struct Awaiter;
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    static bool stepIfReady(Handle h);
    [[noreturn]] static void refuseForeign(const Object* runner, const Object* owner);
    Handle h_;
};

template <class P>
std::coroutine_handle<> Sequence::Awaiter::await_suspend(std::coroutine_handle<P> parent) {
    auto& pp = parent.promise();
    if (child.promise().owner && child.promise().owner != pp.runner)
        refuseForeign(pp.runner, child.promise().owner);
    child.promise().clock = pp.clock;
    child.promise().runner = pp.runner;
    pp.child = child;
    return child; // the child's first step runs at once
}

// Awaitables.
struct WaitSeconds {
    float seconds;
    bool realtime = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Scaled seconds; a wait shorter than a frame lasts one frame.
inline WaitSeconds seconds(float s) {
    return WaitSeconds{s, false};
}
// Real seconds: goes on while the time scale is 0.
inline WaitSeconds realSeconds(float s) {
    return WaitSeconds{s, true};
}
inline WaitFrame nextFrame() {
    return WaitFrame{};
}

} // namespace fl
