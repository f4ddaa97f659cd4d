#include "platform/core/Sequence.h"

#include "platform/core/Component.h"
#include "platform/core/EngineError.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace fl {

void Sequence::refuseTooMany(const promise_type& p) {
    if (p.heldTooMany)
        throw EngineError("a sequence was handed more than " +
                          std::to_string(promise_type::kMaxHeld) +
                          " engine objects, more than it can watch; pass it fewer (a Ref<T> is "
                          "not watched and needs no watching)");
}

bool Sequence::holdsGone(const Object& runner) const {
    const uint32_t self = runner.handleIndex(), selfGeneration = runner.handleGeneration();
    for (Handle h = h_; h; h = h.done() ? Handle{} : h.promise().child) {
        const promise_type& p = h.promise();
        for (int i = 0; i < p.heldCount; ++i) {
            const promise_type::Held& o = p.held[i];
            if (o.index == self && o.generation == selfGeneration) continue;
            if (!Object::resolve(o.index, o.generation)) return true;
        }
    }
    return false;
}

void Sequence::begin(const Time& clock) {
    if (!h_) return;
    refuseTooMany(h_.promise());
    h_.promise().clock = &clock;
    h_.promise().waitFrame = 0;
    h_.resume();
    if (h_.done() && h_.promise().error) std::rethrow_exception(h_.promise().error);
    // A child awaited in the first step may already have failed.
    if (!h_.done() && h_.promise().child && h_.promise().child.done() &&
        h_.promise().child.promise().error)
        stepIfReady(h_);
}

bool Sequence::resumeIfReady() {
    if (!h_ || h_.done()) return true;
    return stepIfReady(h_);
}

bool Sequence::stepIfReady(Handle h) {
    auto& p = h.promise();
    if (p.child) {
        if (!p.child.done()) stepIfReady(p.child);
        if (!p.child.done()) return false;
        // The child's end wakes the parent in the same frame.
    } else {
        const Time& t = *p.clock;
        if (t.frameCount <= p.waitFrame || t.time < p.waitUntil ||
            t.sceneRealTime < p.waitUntilReal)
            return false;
    }
    h.resume();
    if (h.done() && p.error) std::rethrow_exception(p.error);
    return h.done();
}

void Sequence::Awaiter::await_resume() {
    if (!child) return;
    auto& cp = child.promise();
    // The awaiting promise clears its child link when it resumes; the child frame itself belongs
    // to the Sequence temporary that the co_await expression keeps alive.
    if (cp.error) std::rethrow_exception(cp.error);
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.child = {};
    p.waitFrame = p.clock->frameCount;
    p.waitUntil = realtime ? 0 : p.clock->time + seconds;
    // A real-time wait is the scene's: it stands while the world is held, as the scene does.
    p.waitUntilReal = realtime ? p.clock->sceneRealTime + seconds : 0;
}

void WaitFrame::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.child = {};
    p.waitFrame = p.clock->frameCount;
    p.waitUntil = 0;
    p.waitUntilReal = 0;
}

} // namespace fl
