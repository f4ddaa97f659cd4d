#pragma once
#include <algorithm>
#include <cmath>

namespace fl {

// The window's game clock: frames of a fixed length, as many as the real time since the last
// drawn frame asks for. Behind by more than `maxFrames`, the time beyond them is let go, so a
// machine too slow for the game slows it down instead of falling further behind each frame.
class FrameClock {
  public:
    FrameClock(double frame, int maxFrames) : frame_(frame), max_(std::max(1, maxFrames)) {}

    // The real clock reads `now` (seconds from any start; it never goes back).
    void advanceTo(double now) {
        if (started_) owed_ += std::max(0.0, now - last_);
        started_ = true;
        last_ = now;
    }
    // Seconds until a frame is due; 0 when one is.
    double untilNext() const { return std::max(0.0, frame_ - owed_ - kSlack); }
    // The frames due now (0 before a frame's time has passed), at most maxFrames.
    int take() {
        const int due = static_cast<int>((owed_ + kSlack) / frame_);
        const int frames = std::min(due, max_);
        owed_ -= frames * frame_;
        if (due > max_) owed_ = std::fmod(owed_, frame_); // let the whole frames beyond go
        owed_ = std::max(0.0, owed_);
        return frames;
    }

  private:
    static constexpr double kSlack = 1e-9;
    double frame_;
    int max_;
    double owed_ = 0, last_ = 0;
    bool started_ = false;
};

} // namespace fl
