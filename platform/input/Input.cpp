/*
 * Queues injected touches, keys and text, and turns them into one steady state per frame. The
 * inject functions only append to pending_; pollInput clears the marks of the last frame, then
 * either applies the queue in order or, while a hold is active, drops it and releases everything.
 * An event that would hide a change made in the same poll is carried over to the next one. Sensor
 * values bypass the queue: the latest staged ones are copied at the end of each poll.
 */
#include "platform/input/Input.h"

#include "platform/core/EngineError.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace fl {

namespace {
bool finished(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}
bool contains(const std::vector<int>& v, int id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}
} // namespace

Input::Input() {
    // Room for a handful of fingers and events, so steady play does not allocate.
    touches_.reserve(10);
    frameStart_.reserve(10);
    changedIds_.reserve(10);
    waitingIds_.reserve(10);
    pending_.reserve(16);
    carried_.reserve(16);
}

const Touch& Input::touch(int index) const {
    if (index < 0 || index >= touchCount())
        throw EngineError("no touch " + std::to_string(index) + " (" +
                          std::to_string(touchCount()) + " touching)");
    return touches_[static_cast<size_t>(index)];
}

// The pointer is into touches_, so it does not outlive a poll that adds or erases touches.
const Touch* Input::findTouch(int id) const {
    for (const auto& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

Touch* Input::touchById(int id) {
    for (auto& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

// Looks at queued events too, so two taps injected before one poll get different ids.
bool Input::idInUse(int id) const {
    if (findTouch(id)) return true;
    for (const auto& e : pending_)
        if (auto* t = std::get_if<TouchEvent>(&e); t && t->id == id) return true;
    return false;
}

// A lifted finger stays readable for one whole frame and is erased at the start of the next poll.
// Erasing runs from the back so that the indexes still to be visited do not shift.
void Input::pollInput(World&) {
    // Fingers lifted last frame are gone now; the rest hold still until an event says otherwise.
    for (size_t i = touches_.size(); i-- > 0;)
        if (finished(touches_[i].phase)) touches_.erase(touches_.begin() + static_cast<long>(i));
    // Rebuilt after the erasing so that entry i belongs to touches_[i]; apply relies on this when
    // it computes deltas.
    frameStart_.clear();
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0);
        frameStart_.push_back(t.position);
    }
    down_.reset();
    up_.reset();
    keyChanged_.reset();
    keyWaiting_.reset();
    typed_.clear();
    changedIds_.clear();
    waitingIds_.clear();

    if (hold_ && hold_()) {
        holdAll();
    } else {
        applyPending();
    }

    acceleration_ = staged_.acceleration;
    rotationRate_ = staged_.rotationRate;
    rotationRateUnbiased_ = staged_.rotationRateUnbiased;
    attitude_ = staged_.attitude;
}

// Cancelled touches remain in the list for this frame, so the game can see them end, and go at the
// next poll.
void Input::holdAll() {
    if (!pending_.empty()) Log::info("input: ignored while a full-screen ad is up");
    pending_.clear();
    // The button counts as up from here: later moves and the real release inject nothing until a
    // new press.
    mouseDown_ = false;
    for (auto& t : touches_) {
        t.phase = TouchPhase::Canceled;
        changedIds_.push_back(t.id);
    }
    // Copied before held_ is cleared, so each key that was down reports one release.
    up_ = held_;
    held_.reset();
}

void Input::applyPending() {
    // Events keep their order; once one of a finger or key waits, the later ones wait behind it.
    carried_.clear();
    for (auto& e : pending_) {
        if (auto* t = std::get_if<TouchEvent>(&e)) {
            // The id is tested first, so a later event of a waiting finger is not applied ahead of
            // the earlier one. With began, ended and began queued for one finger, the first is
            // applied now and the other two wait.
            if (contains(waitingIds_, t->id) || !apply(*t)) {
                if (!contains(waitingIds_, t->id)) waitingIds_.push_back(t->id);
                carried_.push_back(std::move(e));
            }
        } else if (auto* k = std::get_if<KeyEvent>(&e)) {
            if (keyWaiting_[idx(k->key)] || !apply(*k)) {
                keyWaiting_.set(idx(k->key));
                carried_.push_back(std::move(e));
            }
        } else {
            typed_ += std::get<TextEvent>(e).text;
        }
    }
    // The carried events become the front of the next queue, ahead of anything injected later, and
    // both buffers keep their capacity.
    std::swap(pending_, carried_);
}

// Returns true when the event is used up, even if it had no effect, such as a move for a finger
// that is not down.
bool Input::apply(const TouchEvent& e) {
    Touch* t = touchById(e.id);
    size_t i = t ? static_cast<size_t>(t - touches_.data()) : 0;
    switch (e.phase) {
    case TouchPhase::Began:
        if (!t) {
            touches_.push_back(
                Touch{e.id, e.position, glm::vec2(0), e.position, TouchPhase::Began});
            frameStart_.push_back(e.position);
            changedIds_.push_back(e.id);
            return true;
        }
        if (finished(t->phase)) return false; // lifted this frame: it comes down again next frame
        [[fallthrough]];                      // already down: a second begin is a move
    case TouchPhase::Moved:
        if (!t || finished(t->phase)) return true; // nothing to move
        t->position = e.position;
        // Measured from the start of the frame, not from the previous event: moves from x 100 to
        // 110 and then 130 give a delta of 30.
        t->delta = e.position - frameStart_[i];
        // A touch that began in this poll keeps Began even if it also moved, so its first frame is
        // not missed.
        if (t->phase != TouchPhase::Began && t->delta != glm::vec2(0)) t->phase = TouchPhase::Moved;
        return true;
    case TouchPhase::Stationary:
        return true;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        if (!t || finished(t->phase)) return true;
        if (contains(changedIds_, e.id)) return false; // began this frame: ends next frame
        t->position = e.position;
        t->delta = e.position - frameStart_[i];
        t->phase = e.phase;
        changedIds_.push_back(e.id);
        return true;
    }
    return true;
}

bool Input::apply(const KeyEvent& e) {
    size_t k = idx(e.key);
    // A key changes at most once per poll. For a tap, the press is applied now and the release
    // waits for the next poll.
    if (keyChanged_[k]) return false;
    // A press of a held key, or a release of one that is up, is used up without effect.
    if (e.down && !held_[k]) {
        held_.set(k);
        down_.set(k);
        keyChanged_.set(k);
    } else if (!e.down && held_[k]) {
        held_.reset(k);
        up_.set(k);
        keyChanged_.set(k);
    }
    return true;
}

void Input::injectTouch(int id, TouchPhase phase, glm::vec2 position) {
    pending_.emplace_back(std::in_place_type<TouchEvent>, TouchEvent{id, phase, position});
}

int Input::tap(glm::vec2 position) {
    int id = 1; // 0 stays free for the mouse
    while (idInUse(id)) ++id;
    injectTouch(id, TouchPhase::Began, position);
    injectTouch(id, TouchPhase::Ended, position);
    return id;
}

void Input::pressKey(Key k) {
    pending_.emplace_back(std::in_place_type<KeyEvent>, KeyEvent{k, true});
}
void Input::releaseKey(Key k) {
    pending_.emplace_back(std::in_place_type<KeyEvent>, KeyEvent{k, false});
}
void Input::tapKey(Key k) {
    pressKey(k);
    releaseKey(k);
}
void Input::typeText(std::string text) {
    pending_.push_back(TextEvent{std::move(text)});
}

void Input::mouseButton(bool down, glm::vec2 position) {
    // Repeated reports of the same button state are dropped, so each press queues one begin and
    // each release one end.
    if (down == mouseDown_) return;
    mouseDown_ = down;
    injectTouch(0, down ? TouchPhase::Began : TouchPhase::Ended, position);
}

void Input::mouseMove(glm::vec2 position) {
    if (mouseDown_) injectTouch(0, TouchPhase::Moved, position);
}

} // namespace fl
