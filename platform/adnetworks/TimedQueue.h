#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace fl {

// Work waiting for a moment of the game clock. Items come out by due time, and items due at
// the same moment in the order they went in, so a run repeats exactly. Not thread-safe.
class TimedQueue {
  public:
    struct Item {
        double due = 0;
        uint64_t seq = 0;
        std::function<void()> work;
    };

    void push(double due, std::function<void()> work);
    // The earliest item due at or before `now`, taken out of the queue; none when nothing is due.
    std::optional<Item> popDue(double now);
    bool empty() const { return heap_.empty(); }
    bool anyDue(double now) const { return !heap_.empty() && heap_.front().due <= now; }
    size_t size() const { return heap_.size(); }
    void clear() { heap_.clear(); }

  private:
    std::vector<Item> heap_;
    uint64_t nextSeq_ = 0;
};

} // namespace fl
