#include "platform/adnetworks/TimedQueue.h"

#include <algorithm>

namespace fl {
namespace {
// std heaps keep the largest on top; "larger" here means later.
bool later(const TimedQueue::Item& a, const TimedQueue::Item& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
} // namespace

void TimedQueue::push(double due, std::function<void()> work) {
    heap_.push_back(Item{due, nextSeq_++, std::move(work)});
    std::push_heap(heap_.begin(), heap_.end(), later);
}

std::optional<TimedQueue::Item> TimedQueue::popDue(double now) {
    if (heap_.empty() || heap_.front().due > now) return std::nullopt;
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Item item = std::move(heap_.back());
    heap_.pop_back();
    return item;
}

} // namespace fl
