#pragma once
#include "platform/core/Object.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace fl {

struct Time;

// A timed sequence: a coroutine of a behaviour that runs across frames.
//   Sequence FireOff() { co_await seconds(3); ...; co_await nextFrame(); co_await Other(); }
// The scheduler owns it once started; it runs for the behaviour that started it and stops when
// that behaviour's object is deactivated or destroyed.
//
// It also ends, without another step, once any engine object it was handed is destroyed: the
// behaviour whose member routine it is, and every scene object, component or behaviour passed
// to it by reference or pointer (the same for a routine it awaits). So `co_await other->Seq()`
// or `startSequence("fade", fadeOut(image))` cannot step on a destroyed object. What the body
// finds for itself and keeps across a wait is out of the engine's sight: keep a Ref<T> (using it
// once dead is the engine's missing-reference error), never a raw pointer.
class Sequence {
  public:
    struct promise_type {
        const Time* clock = nullptr;
        uint64_t waitFrame = 0;                    // resume only in a later frame than this one
        double waitUntil = 0;                      // ... and once this much scaled time has passed
        double waitUntilReal = 0;                  // ... and this much real time
        std::coroutine_handle<promise_type> child; // a sequence this one waits for
        std::exception_ptr error;
        // Handles of the objects the routine was handed (its own `this` included), watched.
        static constexpr int kMaxHeld = 6;
        struct Held {
            uint32_t index, generation;
        };
        int heldCount = 0;
        bool heldTooMany = false;
        Held held[kMaxHeld] = {};

        promise_type() = default;
        // The routine's arguments, the implicit object of a member routine first.
        template <class... A> explicit promise_type(const A&... args) { (hold(args), ...); }

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

      private:
        template <class X> void hold(const X& x) {
            if constexpr (std::is_base_of_v<Object, X>)
                keep(&x);
            else if constexpr (std::is_pointer_v<X>) {
                using P = std::remove_cv_t<std::remove_pointer_t<X>>;
                if constexpr (std::is_base_of_v<Object, P>)
                    if (x) keep(x);
            }
        }
        void keep(const Object* o) {
            if (heldCount == kMaxHeld) {
                heldTooMany = true;
                return;
            }
            held[heldCount++] = {o->handleIndex(), o->handleGeneration()};
        }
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
    // Whether an object it (or the routine it waits for) was handed has been destroyed; `runner`,
    // the behaviour it runs for, is the caller's to watch.
    bool holdsGone(const Object& runner) const;

    // Runs the first step (up to the first wait). Rethrows what the step threw.
    void begin(const Time& clock);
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
    static void refuseTooMany(const promise_type& p);
    Handle h_;
};

template <class P>
std::coroutine_handle<> Sequence::Awaiter::await_suspend(std::coroutine_handle<P> parent) {
    auto& pp = parent.promise();
    refuseTooMany(child.promise());
    child.promise().clock = pp.clock;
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
