/*
 * Forwards each handle call to the record with its id. The record is looked up every time rather
 * than kept as a pointer, since records move when the lists grow or are merged; if none is found,
 * the call does nothing and chaining still works.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/Tweens.h"

#include <algorithm>

namespace fl {

Tween& Tween::delay(float seconds) {
    if (auto* r = owner_ ? owner_->find(id_) : nullptr) r->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::ease(Ease e) {
    if (auto* r = owner_ ? owner_->find(id_) : nullptr) r->ease = e;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    if (auto* r = owner_ ? owner_->find(id_) : nullptr) r->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::loops(int count, LoopType type) {
    if (auto* r = owner_ ? owner_->find(id_) : nullptr) {
        // Any negative count means endless, and 0 becomes one cycle.
        r->loops = count < 0 ? -1 : std::max(1, count);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::realtime(bool on) {
    if (auto* r = owner_ ? owner_->find(id_) : nullptr) r->realtime = on;
    return *this;
}

void Tween::kill(bool complete) {
    if (auto* r = owner_ ? owner_->find(id_) : nullptr) owner_->stop(*r, complete);
}

bool Tween::active() const {
    return owner_ && owner_->find(id_) != nullptr;
}

} // namespace fl
