/*
 * Keeps at most one shown ad and a backgrounded flag under one mutex and derives the focus from
 * both. present(), dismiss() and setBackgrounded() note the focus before their change and pass it
 * to changed(), which queues a real difference for deliverFocusChanges() and calls the watchers at
 * once. Callbacks run after the mutex is released, so they may call back into the screen.
 */
#include "platform/adnetworks/AdScreen.h"

namespace fl {

bool AdScreen::fullScreenAdShowing() const {
    std::lock_guard lock(mutex_);
    return current_.has_value();
}

std::optional<AdScreen::ShownAd> AdScreen::shownAd() const {
    std::lock_guard lock(mutex_);
    if (!current_) return std::nullopt;
    return current_->ad;
}

bool AdScreen::closeShownAd() {
    std::function<void()> close;
    {
        std::lock_guard lock(mutex_);
        if (!current_) return false;
        // Copied out to run unlocked: a control that calls dismiss() would otherwise deadlock on
        // the non-recursive mutex.
        close = current_->controls.close;
    }
    if (close) close();
    return true;
}

void AdScreen::clickShownAd() {
    std::function<void()> click;
    {
        std::lock_guard lock(mutex_);
        if (current_) click = current_->controls.click;
    }
    if (click) click();
}

bool AdScreen::autoClose() const {
    std::lock_guard lock(mutex_);
    return autoClose_;
}

void AdScreen::setAutoClose(bool autoClose) {
    std::lock_guard lock(mutex_);
    autoClose_ = autoClose;
}

bool AdScreen::hasFocus() const {
    std::lock_guard lock(mutex_);
    return focusLocked();
}

void AdScreen::setBackgrounded(bool backgrounded) {
    std::unique_lock lock(mutex_);
    const bool before = focusLocked();
    backgrounded_ = backgrounded;
    changed(before, lock);
}

void AdScreen::subscribeFocus(std::function<void(bool)> handler) {
    focusChanged_.subscribe([h = std::move(handler)](const bool& focus) { h(focus); });
}

void AdScreen::deliverFocusChanges() {
    std::vector<bool> changes;
    {
        std::lock_guard lock(mutex_);
        if (pendingFocus_.empty()) return;
        // The swap empties the queue before a handler runs, so a change made by a handler waits
        // for the next call.
        changes.swap(pendingFocus_);
    }
    for (bool focus : changes) focusChanged_.raise(focus);
}

std::optional<uint64_t> AdScreen::present(ShownAd ad, Controls controls) {
    std::unique_lock lock(mutex_);
    if (current_) return std::nullopt;
    const bool before = focusLocked();
    const uint64_t token = nextToken_++;
    current_ = Current{token, std::move(ad), std::move(controls)};
    // Watchers run in here, before the caller has its token.
    changed(before, lock);
    return token;
}

void AdScreen::dismiss(uint64_t token) {
    std::unique_lock lock(mutex_);
    // Tokens count up from 1, so a late dismiss(1) cannot take down ad 2.
    if (!current_ || current_->token != token) return;
    const bool before = focusLocked();
    // The controls may hold the network's state; they go outside the lock.
    Current gone = std::move(*current_);
    current_.reset();
    changed(before, lock);
    // Still locked if the focus stayed the same. Locals die in reverse order, so without this
    // `gone` would release its controls under the mutex.
    if (lock.owns_lock()) lock.unlock();
}

bool AdScreen::isUp(uint64_t token) const {
    std::lock_guard lock(mutex_);
    return current_ && current_->token == token;
}

void AdScreen::watchFocus(std::function<void(bool)> watcher) {
    std::lock_guard lock(mutex_);
    watchers_.push_back(std::move(watcher));
}

// Enter with the mutex held; it is released only when the focus changed. Closing an ad while
// backgrounded gives false before and after, so nothing is queued.
void AdScreen::changed(bool before, std::unique_lock<std::mutex>& lock) {
    const bool after = focusLocked();
    if (after == before) return;
    pendingFocus_.push_back(after);
    auto watchers = watchers_;
    lock.unlock();
    for (auto& w : watchers) w(after);
}

} // namespace fl
