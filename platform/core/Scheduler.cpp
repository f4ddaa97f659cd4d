#include "platform/core/Scheduler.h"

#include "platform/core/Behaviour.h"
#include "platform/core/World.h"

#include <algorithm>

namespace fl {

void Scheduler::invoke(Behaviour& target, const OpInfo& op, double due, float period,
                       bool repeating) {
    // The address of op is kept, so the OpInfo must outlive the call; those in a ClassInfo's map
    // stay put when others are added.
    calls_.push_back(Call{Ref<Behaviour>(target), &op, due, period, repeating, false});
}

void Scheduler::cancelInvoke(const Behaviour& target, std::string_view op) {
    for (auto& c : calls_)
        if (c.target == &target && (op.empty() || c.op->name == op)) c.cancelled = true;
}

bool Scheduler::isInvoking(const Behaviour& target, std::string_view op) const {
    for (auto& c : calls_)
        if (!c.cancelled && c.target == &target && (op.empty() || c.op->name == op)) return true;
    return false;
}

void Scheduler::start(Behaviour& owner, std::string name, Sequence seq, const Time& clock,
                      World& world) {
    if (!seq.valid()) return;
    // Listed first, so a stop asked for in the first step finds it; the coroutine itself stays
    // here while that step runs, since a nested start may grow and move the list.
    const size_t index = sequences_.size();
    sequences_.push_back(
        Running{Ref<Behaviour>(owner), owner.handleIndex(), name, Sequence{}, false});
    bool ok = world.guard(&owner, name, [&] { seq.begin(clock); });
    Running& r = sequences_[index];
    if (!ok || seq.done()) r.stopped = true;
    r.seq = std::move(seq);
}

void Scheduler::stop(const Behaviour& owner, std::string_view name) {
    for (auto& r : sequences_)
        if (r.owner == &owner && (name.empty() || r.name == name)) r.stopped = true;
}

void Scheduler::stopAllOf(const Object& owner) {
    for (auto& r : sequences_)
        if (r.ownerIndex == owner.handleIndex() && r.owner.tryGet() == &owner) r.stopped = true;
}

void Scheduler::run(const Time& clock, World& world) {
    World::HookScope in(world);
    // Delayed and repeating calls that are due. Calls added while running wait for a later frame.
    const size_t n = calls_.size();
    for (size_t i = 0; i < n; ++i) {
        if (calls_[i].cancelled) continue;
        Behaviour* b = calls_[i].target.tryGet();
        if (!b || b->object().destroying()) {
            calls_[i].cancelled = true;
            continue;
        }
        if (calls_[i].due > clock.time) continue;
        const OpInfo* op = calls_[i].op;
        if (calls_[i].repeating)
            calls_[i].due += std::max(calls_[i].period, 0.0f) > 0 ? calls_[i].period : 0;
        else
            calls_[i].cancelled = true;
        if (calls_[i].repeating && calls_[i].due <= clock.time) calls_[i].due = clock.time;
        world.guardInScope(b, op->name, [&] { op->call(*b, OpArg{}); });
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });

    // Timed sequences whose wait is over. What they hold needs looking at only when something
    // went since the last run (nothing goes during one).
    const uint64_t gone = Object::goneCount();
    const bool someoneWent = gone != goneSeen_;
    goneSeen_ = gone;
    const size_t m = sequences_.size();
    for (size_t i = 0; i < m; ++i) {
        if (sequences_[i].stopped) continue;
        Behaviour* b = sequences_[i].owner.tryGet();
        if (!b || !b->object().activeInHierarchy() || b->object().destroying() ||
            (someoneWent && sequences_[i].seq.holdsGone(*b))) {
            sequences_[i].stopped = true;
            continue;
        }
        bool finished = true;
        // By index: a step may start sequences, which moves the list (it only grows here).
        bool ok = world.guardNamed(
            b, [&]() -> std::string_view { return sequences_[i].name; },
            [&] { finished = sequences_[i].seq.resumeIfReady(); });
        if (!ok || finished) sequences_[i].stopped = true;
    }
    std::erase_if(sequences_, [](const Running& r) { return r.stopped; });
}

} // namespace fl
