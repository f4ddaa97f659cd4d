/*
 * Forwards a script component's requests to its world: the enabled flag to the world's
 * notification, delayed calls and sequences to the scheduler. Operations given by name are first
 * resolved through findOp against the registered class, so a wrong name throws here, at the call,
 * and not when the delay runs out.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/MainThread.h"
#include "platform/core/World.h"

namespace fl {

void Behaviour::setEnabled(bool enabled) {
    MainThread::check("enabling a behaviour");
    // Setting the value it already has returns here, so it neither raises the version nor notifies
    // the world.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    ++world().behaviourVersion_;
    world().behaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && object().activeInHierarchy() && !object().destroying();
}

const Time& Behaviour::time() const {
    return world().time();
}

namespace {
// The operation's kind must match the way it is asked for: a sequence cannot be invoked, nor a
// plain operation started as a sequence. A behaviour without class info has no operations to find,
// so any name throws.
const OpInfo& findOp(const Behaviour& b, std::string_view op, bool sequence) {
    const OpInfo* info = b.classInfo() ? b.classInfo()->op(op) : nullptr;
    if (!info || (sequence != (info->kind == OpKind::Sequence)))
        throw EngineError(b.className() + " has no " + (sequence ? "sequence" : "operation") +
                          " \"" + std::string(op) + "\"");
    // A timed call has no argument to hand over, so only operations of kind None pass.
    if (!sequence && info->kind != OpKind::None)
        throw EngineError(b.className() + "." + std::string(op) +
                          " takes an argument and cannot be called by time");
    return *info;
}
} // namespace

void Behaviour::invoke(std::string_view op, float delay) {
    const OpInfo& info = findOp(*this, op, false);
    world().scheduler().invoke(*this, info, time().time + delay, 0, false);
}

void Behaviour::invokeRepeating(std::string_view op, float delay, float period) {
    const OpInfo& info = findOp(*this, op, false);
    world().scheduler().invoke(*this, info, time().time + delay, period, true);
}

void Behaviour::cancelInvoke(std::string_view op) {
    world().scheduler().cancelInvoke(*this, op);
}
void Behaviour::cancelInvoke() {
    world().scheduler().cancelInvoke(*this, {});
}
bool Behaviour::isInvoking(std::string_view op) const {
    return world().scheduler().isInvoking(*this, op);
}

void Behaviour::startSequence(std::string_view name) {
    const OpInfo& info = findOp(*this, name, true);
    // The routine is called here to make its Sequence, before the other overload checks whether
    // one may start.
    startSequence(std::string(name), info.sequence(*this));
}

void Behaviour::startSequence(std::string name, Sequence sequence) {
    // An inactive object cannot run sequences; this is the engine's error, as on deactivation.
    checkChange(world(), {Change::StartSequence, &object(), name, className()});
    // The check above still reads the name, so it is moved only now.
    world().scheduler().start(*this, std::move(name), std::move(sequence), time(), world());
}

void Behaviour::stopSequence(std::string_view name) {
    world().scheduler().stop(*this, name);
}
void Behaviour::stopAllSequences() {
    world().scheduler().stop(*this, {});
}

} // namespace fl
